#include "onlyprogram.h"

#include "system.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QThread>

namespace instance {

namespace {

// How long a new holder tries to make its request file while a second
// start still has the old one open (Windows refuses to delete an open file).
constexpr int requestFileTries = 50;
constexpr int pollMs = 20;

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

// The folder of the lock and the request file, the same for every start of
// the user's programs; empty when the system names none that exists (Qt
// would then use the working folder, which may differ from one start to the
// next).
QString lockFolder() {
    const QString runtime = runtimeFolder();
    if (!runtime.isEmpty())
        return runtime;
    const QString temporary = QDir::tempPath();
    return !temporary.isEmpty() && QFileInfo(temporary).isDir() ? temporary : QString();
}

} // namespace

OnlyProgram::OnlyProgram(const QString& countFilePath, int waitMs, QObject* parent)
    : QObject(parent), m_key(keyFor(countFilePath)), m_waitMs(waitMs), m_folder(lockFolder()),
      m_lock(QDir(m_folder).filePath(m_key + QStringLiteral(".lock"))),
      m_requestPath(QDir(m_folder).filePath(m_key + QStringLiteral(".ask"))),
      m_requestFile(m_requestPath) {
    // Never stale by age: a program may run for days. Stale only when the
    // process that wrote it is gone.
    m_lock.setStaleLockTime(0);
}

OnlyProgram::~OnlyProgram() {
    release();
}

OnlyProgram::Claim OnlyProgram::claim() {
    if (m_folder.isEmpty())
        return Claim::Unguarded;
    const QDeadlineTimer deadline(m_waitMs);
    bool sent = false;
    for (;;) {
        // The lock decides, so that two starts at once never both hold it.
        if (m_lock.tryLock(0)) {
            watchRequests(); // without them this program still counts alone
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
        // Where a live holder's open lock file cannot be deleted, one that
        // can was left by a holder that is gone, whatever process now has
        // its number.
        if (lockGoesWithHolder() && m_lock.removeStaleLockFile())
            continue;
        if (!sent)
            sent = sendRequest();
        else if (requestAnswered())
            return Claim::Forwarded;
        // The holder is starting and has no request file yet, or has just
        // ended, or is busy.
        if (deadline.hasExpired())
            return Claim::NoAnswer;
        QThread::msleep(pollMs);
    }
}

void OnlyProgram::release() {
    m_watcher.reset();
    if (m_lock.isLocked()) {
        m_requestFile.close();
        QFile::remove(m_requestPath);
        m_lock.unlock();
    }
}

bool OnlyProgram::makeRequestFile() {
    // Made anew and only by the lock's holder, which then truncates it
    // through its own handle: whatever stood at the name is never written.
    m_requestFile.close();
    for (int i = 0; i < requestFileTries; ++i) {
        QFile::remove(m_requestPath);
        if (m_requestFile.open(QIODevice::ReadWrite | QIODevice::NewOnly))
            break;
        QThread::msleep(pollMs);
    }
    if (!m_requestFile.isOpen()) {
        qWarning("dorvenya: cannot make %s: %s", qPrintable(m_requestPath),
                 qPrintable(m_requestFile.errorString()));
        return false;
    }
    m_requestFile.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    return true;
}

bool OnlyProgram::watchRequests() {
    if (!makeRequestFile())
        return false;
    m_watcher = std::make_unique<QFileSystemWatcher>(QStringList{m_requestPath});
    connect(m_watcher.get(), &QFileSystemWatcher::fileChanged, this, &OnlyProgram::answerRequests);
    // A request written before the watch began is answered all the same.
    if (m_requestFile.size() > 0)
        QMetaObject::invokeMethod(this, &OnlyProgram::answerRequests, Qt::QueuedConnection);
    return true;
}

void OnlyProgram::answerRequests() {
    if (!m_requestFile.isOpen())
        return;
    // Removed under a program that runs for days (a cleaner of the folder):
    // made again, or no later start could ask this one to come forward.
    if (!QFileInfo::exists(m_requestPath)) {
        // The watch went with the removed file.
        m_watcher->removePath(m_requestPath);
        if (makeRequestFile())
            m_watcher->addPath(m_requestPath);
        return;
    }
    if (m_requestFile.size() == 0)
        return;
    // Emptied first: that is the answer a waiting start ends on.
    if (!m_requestFile.resize(0))
        qWarning("dorvenya: cannot empty %s: %s", qPrintable(m_requestPath),
                 qPrintable(m_requestFile.errorString()));
    emit comeForwardRequested();
}

bool OnlyProgram::sendRequest() {
    allowRunningProgramToComeForward();
    // Only into the holder's file: a missing one means the holder is not
    // watching yet, or has just ended.
    QFile file(m_requestPath);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::ExistingOnly))
        return false;
    return file.write("1", 1) == 1 && file.flush();
}

bool OnlyProgram::requestAnswered() const {
    const QFileInfo info(m_requestPath);
    return info.exists() && info.size() == 0;
}

} // namespace instance
