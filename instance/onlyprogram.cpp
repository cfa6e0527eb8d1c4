#include "onlyprogram.h"

#include "foreground.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QThread>

#include <optional>

namespace instance {

namespace {

// How long a holder may go without its socket before its lock counts as
// left over: far longer than a start takes from lock to listening.
constexpr qint64 noServerGraceMs = 2000;

// The same file reached by another path (a link, "..") gives the same key.
// A file not made yet is named by its folder's real path.
QString realPathOf(const QString& path) {
    const QFileInfo info(path);
    const QString canonical = info.canonicalFilePath();
    if (!canonical.isEmpty())
        return canonical;
    const QString folder = QFileInfo(info.absolutePath()).canonicalFilePath();
    // QDir joins without doubling the slash of a root folder such as C:/,
    // where the Windows program keeps its count.
    return QDir(folder.isEmpty() ? info.absolutePath() : folder).filePath(info.fileName());
}

} // namespace

QString OnlyProgram::keyFor(const QString& countFilePath) {
    // The home folder stands for the user: on Windows the count file may be
    // shared, and another user's program cannot be brought forward anyway.
    const QByteArray material =
        (QDir::homePath() + QLatin1Char('\n') + realPathOf(countFilePath)).toUtf8();
    const QByteArray hash = QCryptographicHash::hash(material, QCryptographicHash::Sha256);
    return QStringLiteral("dorvenya-") + QString::fromLatin1(hash.toHex().left(32));
}

namespace {

// The folder of the lock, and on POSIX systems of the socket; empty when the
// system names none that exists (Qt would then use the working folder,
// which may differ from one start to the next).
QString lockFolder() {
    const QString folder = QDir::tempPath();
    return !folder.isEmpty() && QFileInfo(folder).isDir() ? folder : QString();
}

} // namespace

OnlyProgram::OnlyProgram(const QString& countFilePath, int waitMs, QObject* parent)
    : QObject(parent), m_key(keyFor(countFilePath)), m_waitMs(waitMs),
      m_lock(QDir(lockFolder()).filePath(m_key + QStringLiteral(".lock"))) {
    // Never stale by age: a program may run for days. Stale only when the
    // process that wrote it is gone.
    m_lock.setStaleLockTime(0);
}

OnlyProgram::~OnlyProgram() {
    release();
}

OnlyProgram::Claim OnlyProgram::claim() {
    if (lockFolder().isEmpty())
        return Claim::Unguarded;
    const QDeadlineTimer deadline(m_waitMs);
    std::optional<QElapsedTimer> noServerSince;
    for (;;) {
        // The lock decides, so that two starts at once never both hold it.
        if (m_lock.tryLock(0)) {
            listen(); // without the socket this program still counts alone
            return Claim::Held;
        }
        if (m_lock.error() != QLockFile::LockFailedError)
            return Claim::Unguarded;
        // A killed holder's number may have been given to this very program
        // (Wine hands out the lowest free one): then its lock is left over.
        qint64 holder = 0;
        QString host, application;
        if (m_lock.getLockInfo(&holder, &host, &application)
            && holder == QCoreApplication::applicationPid()) {
            m_lock.removeStaleLockFile();
            continue;
        }
        bool noServer = false;
        if (askHolderToComeForward(int(deadline.remainingTime()), &noServer))
            return Claim::Forwarded;
        // A live holder listens within moments of taking the lock, and on
        // Windows its pipe goes with its process. No pipe for a while: the
        // holder was killed, whatever its left-over process number says. (A
        // live holder keeps its lock file open, so that it cannot be removed.)
        if (!noServer || !socketGoesWithHolder()) {
            noServerSince.reset();
        } else if (!noServerSince) {
            noServerSince.emplace();
            noServerSince->start();
        } else if (noServerSince->hasExpired(noServerGraceMs)) {
            m_lock.removeStaleLockFile();
            noServerSince.reset();
            continue;
        }
        // The holder is starting and not listening yet, or has just ended.
        if (deadline.hasExpired())
            return Claim::NoAnswer;
        QThread::msleep(20);
    }
}

void OnlyProgram::release() {
    m_server.reset();
    if (m_lock.isLocked())
        m_lock.unlock();
}

bool OnlyProgram::listen() {
    m_server = std::make_unique<QLocalServer>();
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    // A killed holder leaves its socket behind; only the lock's holder removes it.
    QLocalServer::removeServer(m_key);
    if (!m_server->listen(m_key)) {
        qWarning("dorvenya: cannot listen on %s: %s", qPrintable(m_key),
                 qPrintable(m_server->errorString()));
        m_server.reset();
        return false;
    }
    connect(m_server.get(), &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket* socket = m_server->nextPendingConnection()) {
            connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
            emit comeForwardRequested();
            // The answer tells the second start that it may end.
            socket->write("1", 1);
            socket->disconnectFromServer();
        }
    });
    return true;
}

bool OnlyProgram::askHolderToComeForward(int waitMs, bool* noServer) {
    allowRunningProgramToComeForward();
    QLocalSocket socket;
    socket.connectToServer(m_key);
    if (!socket.waitForConnected(qMax(waitMs, 0))) {
        *noServer = socket.error() == QLocalSocket::ServerNotFoundError;
        return false;
    }
    const QDeadlineTimer deadline(waitMs);
    while (socket.bytesAvailable() == 0) {
        if (!socket.waitForReadyRead(int(deadline.remainingTime())))
            return socket.bytesAvailable() > 0;
    }
    return true;
}

} // namespace instance
