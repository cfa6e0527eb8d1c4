#include "onlyprogram.h"

#include "foreground.h"

#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QThread>

namespace instance {

namespace {

// The same file reached by another path (a link, "..") gives the same key.
// A file not made yet is named by its folder's real path.
QString realPathOf(const QString& path) {
    const QFileInfo info(path);
    const QString canonical = info.canonicalFilePath();
    if (!canonical.isEmpty())
        return canonical;
    const QString folder = QFileInfo(info.absolutePath()).canonicalFilePath();
    return (folder.isEmpty() ? info.absolutePath() : folder) + QLatin1Char('/') + info.fileName();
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
    for (;;) {
        // The lock decides, so that two starts at once never both hold it.
        if (m_lock.tryLock(0)) {
            listen(); // without the socket this program still counts alone
            return Claim::Held;
        }
        if (m_lock.error() != QLockFile::LockFailedError)
            return Claim::Unguarded;
        if (askHolderToComeForward(int(deadline.remainingTime())))
            return Claim::Forwarded;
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

bool OnlyProgram::askHolderToComeForward(int waitMs) {
    allowRunningProgramToComeForward();
    QLocalSocket socket;
    socket.connectToServer(m_key);
    if (!socket.waitForConnected(qMax(waitMs, 0)))
        return false;
    const QDeadlineTimer deadline(waitMs);
    while (socket.bytesAvailable() == 0) {
        if (!socket.waitForReadyRead(int(deadline.remainingTime())))
            return socket.bytesAvailable() > 0;
    }
    return true;
}

} // namespace instance
