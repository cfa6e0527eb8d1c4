#include "onlyprogram.h"

#include "system.h"

#include <QDateTime>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QThread>

#include <vector>

namespace instance {

namespace {

// How long a new holder tries to make its request file while a second
// start still has the old one open (Windows refuses to delete an open file).
constexpr int requestFileTries = 50;
constexpr int pollMs = 20;
// A start writes its lock as it makes it: one still unreadable after this
// long was left by a start killed in between.
constexpr qint64 unreadableLockMs = 3000;
// At most this many locks are removed in one claim before it waits like any
// other: a start that keeps making the lock anew cannot make this one spin.
constexpr int takeOverTries = 5;
// How often a holder makes sure it still has its lock and its request file;
// without a file watch, also how often it looks for requests.
constexpr int tendMs = 2000;
constexpr int pollRequestsMs = 200;

// What is not a regular file at the lock's name (a FIFO, a folder, a link)
// is never opened: reading a FIFO would wait for ever.
bool plainFileOrMissing(const QString& path) {
    const QFileInfo info(path);
    return !info.isSymLink() && (!info.exists() || info.isFile());
}

// Hidden where the system hides by a leading dot, and of a form that neither
// a person nor another program gives a file, nor a save's leftovers have.
QString besideRealPath(const std::filesystem::path& countFile, const char* what) {
    const QString real = realPath(countFile);
    if (real.isEmpty())
        return {};
    const QFileInfo info(real);
    return QDir(info.path())
        .filePath(QLatin1Char('.') + info.fileName() + QStringLiteral(".~dorvenya-") +
                  QLatin1String(what));
}

// Made by a start that is writing it right now, or left: by its age, either
// way of the clock (one set back makes a left file look new for ever).
bool olderThan(const QString& path, qint64 ms) {
    const QDateTime written = QFileInfo(path).lastModified();
    return written.isValid() && qAbs(written.msecsTo(QDateTime::currentDateTimeUtc())) > ms;
}

} // namespace

QString OnlyProgram::lockFileFor(const std::filesystem::path& countFile) {
    return besideRealPath(countFile, "lock");
}

QString OnlyProgram::requestFileFor(const std::filesystem::path& countFile) {
    return besideRealPath(countFile, "ask");
}

OnlyProgram::OnlyProgram(const std::filesystem::path& countFile, int waitMs, Watch watch,
                         QObject* parent)
    : QObject(parent), m_waitMs(waitMs), m_poll(watch == Watch::Poll),
      m_lockPath(lockFileFor(countFile)), m_lock(std::make_unique<QLockFile>(m_lockPath)),
      m_requestPath(requestFileFor(countFile)), m_requestFile(m_requestPath) {
    if (!m_lockPath.isEmpty())
        m_folder = QFileInfo(m_lockPath).path();
    // Never stale by age: a program may run for days. Stale only when the
    // process that wrote it is gone.
    m_lock->setStaleLockTime(0);
    connect(&m_tendTimer, &QTimer::timeout, this, &OnlyProgram::tend);
}

OnlyProgram::~OnlyProgram() {
    release();
}

OnlyProgram::Claim OnlyProgram::claim() {
    if (m_lockPath.isEmpty())
        return Claim::Unguarded;
    const QDeadlineTimer deadline(m_waitMs);
    bool sent = false;
    bool holderLives = false;
    int takeOvers = 0;
    for (;;) {
        if (!holderLives && !plainFileOrMissing(m_lockPath)) {
            // Never opened nor removed; a holder that lives is still asked.
            if (!requestFileInUse(m_requestPath)) {
                qWarning("dorvenya: %s is not a lock file", qPrintable(m_lockPath));
                return Claim::Unguarded;
            }
            holderLives = true;
        }
        // The lock decides, so that two starts at once never both hold it.
        if (!holderLives && m_lock->tryLock(0)) {
            if (!requestFileInUse(m_requestPath)) {
                hold();
                return Claim::Held;
            }
            // A holder lives whose lock was removed under it: it takes its
            // lock again, and this start asks it to come forward.
            m_lock->unlock();
            holderLives = true;
        } else if (!holderLives && m_lock->error() != QLockFile::LockFailedError) {
            // No lock can be made here (a read-only folder, no permission).
            qWarning("dorvenya: cannot make %s", qPrintable(m_lockPath));
            return Claim::Unguarded;
        } else if (!holderLives && takeOvers < takeOverTries) {
            const TakeOver takenOver = takeOver();
            if (takenOver == TakeOver::Never) {
                // Waiting would block every start for good.
                qWarning("dorvenya: %s was left by a program that has ended, and cannot be removed",
                         qPrintable(m_lockPath));
                return Claim::Unguarded;
            }
            if (takenOver == TakeOver::Done) {
                ++takeOvers;
                continue;
            }
        }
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

// Whether to try removing a lock that Qt's own check (is the process it
// names alive?) leaves in place. The removal itself decides: it fails while a
// live holder has the file, which on Windows cannot be deleted while open and
// elsewhere carries the holder's flock, which the removal must take first.
// So a lock naming a process that is not its holder (a killed holder's
// number given to another program) is taken over.
bool OnlyProgram::leftBehind() const {
    if (m_lock->getLockInfo(nullptr, nullptr, nullptr))
        return true;
    // Unreadable: a start makes its lock file first, then marks and writes
    // it, so a fresh one may be a start's right now; one that stays
    // unreadable was left by a start killed in between, and names no process
    // for Qt to look for.
    return olderThan(m_lockPath, unreadableLockMs);
}

OnlyProgram::TakeOver OnlyProgram::takeOver() {
    // One start at a time, as Qt does for its own check: another could
    // otherwise remove, by its name, the lock this one has just made anew.
    const QString removingPath = m_lockPath + QStringLiteral(".rmlock");
    QLockFile removing(removingPath);
    if (!removing.tryLock(0)) {
        // None can be made (the folder has become read-only since the lock
        // was left), or one that nobody holds and this user cannot remove
        // (another user's, in a folder both may write) stops every removal.
        const bool leftForGood =
            removing.error() != QLockFile::LockFailedError
                ? QFileInfo::exists(m_lockPath) && !lockHeld(m_lockPath) && leftBehind()
                : QFileInfo::exists(removingPath) && !lockHeld(removingPath) &&
                      olderThan(removingPath, unreadableLockMs);
        return leftForGood ? TakeOver::Never : TakeOver::NotNow;
    }
    if (!leftBehind())
        return TakeOver::NotNow;
    if (m_lock->removeStaleLockFile())
        return TakeOver::Done;
    // Past the checks above, a lock that nobody holds now was left, here
    // where this user may not remove it.
    return QFileInfo::exists(m_lockPath) && !lockHeld(m_lockPath) ? TakeOver::Never
                                                                  : TakeOver::NotNow;
}

void OnlyProgram::release() {
    m_tendTimer.stop();
    m_watcher.reset();
    if (m_lock->isLocked()) {
        m_requestFile.close();
        QFile::remove(m_requestPath);
        m_lock->unlock();
    }
}

void OnlyProgram::hold() {
    m_watcher = std::make_unique<QFileSystemWatcher>();
    connect(m_watcher.get(), &QFileSystemWatcher::fileChanged, this, &OnlyProgram::tend);
    // Without a request file this program still counts alone; tending tries again.
    if (makeRequestFile(requestFileTries))
        watch(m_requestPath);
    watch(m_lockPath);
    m_tendTimer.start(m_poll ? pollRequestsMs : tendMs);
    // A request written before the watch began is answered all the same.
    QMetaObject::invokeMethod(this, &OnlyProgram::tend, Qt::QueuedConnection);
}

void OnlyProgram::watch(const QString& path) {
    if (m_poll || m_watcher->files().contains(path))
        return;
    // Qt does not fall back to polling where the system refuses a watch (its
    // limit reached): the timer then looks often enough to answer.
    if (!m_watcher->addPath(path) && QFileInfo::exists(path)) {
        qWarning("dorvenya: cannot watch %s; looking at it on a timer", qPrintable(path));
        m_poll = true;
        m_tendTimer.start(pollRequestsMs);
    }
}

// Called by the watch, by the timer, and once the claim is made.
void OnlyProgram::tend() {
    if (!m_lock->isLocked())
        return;
    keepLock();
    keepRequestFile();
    if (!m_requestFile.isOpen() || m_requestFile.size() == 0)
        return;
    // Emptied first: that is the answer a waiting start ends on.
    if (!m_requestFile.resize(0))
        qWarning("dorvenya: cannot empty %s: %s", qPrintable(m_requestPath),
                 qPrintable(m_requestFile.errorString()));
    emit comeForwardRequested();
}

// A cleaner, or a person, may remove the lock under a program that runs for
// days: it is made again before a second start can
// take it. A start that takes it first finds the request file in use, and
// gives it back.
void OnlyProgram::keepLock() {
    const QFileInfo info(m_lockPath);
    if (info.exists() || info.isSymLink()) {
        watch(m_lockPath);
        return;
    }
    auto lock = std::make_unique<QLockFile>(m_lockPath);
    lock->setStaleLockTime(0);
    if (!lock->tryLock(0))
        return;
    // The lost lock is kept, never unlocked, for the life of the process:
    // its unlock would remove the new lock by name. It keeps only a handle on
    // the removed file.
    static auto* lostLocks = new std::vector<std::unique_ptr<QLockFile>>;
    lostLocks->push_back(std::move(m_lock));
    m_lock = std::move(lock);
    watch(m_lockPath);
}

// Removed under a program that runs for days: made again, or no later start
// could ask this one to come forward.
void OnlyProgram::keepRequestFile() {
    if (m_requestFile.isOpen() && QFileInfo::exists(m_requestPath)) {
        watch(m_requestPath);
        return;
    }
    // The watch went with the removed file.
    if (!m_poll)
        m_watcher->removePath(m_requestPath);
    // Once: the window must not wait here, and the next look tries again.
    if (makeRequestFile(1))
        watch(m_requestPath);
}

bool OnlyProgram::makeRequestFile(int tries) {
    // Made anew and only by the lock's holder, which then truncates it
    // through its own handle: whatever stood at the name is never written.
    m_requestFile.close();
    for (int i = 0; i < tries; ++i) {
        if (i > 0)
            QThread::msleep(pollMs);
        QFile::remove(m_requestPath);
        if (m_requestFile.open(QIODevice::ReadWrite | QIODevice::NewOnly))
            break;
    }
    if (!m_requestFile.isOpen()) {
        qWarning("dorvenya: cannot make %s: %s", qPrintable(m_requestPath),
                 qPrintable(m_requestFile.errorString()));
        return false;
    }
    m_requestFile.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    markInUse(m_requestFile.handle());
    return true;
}

bool OnlyProgram::sendRequest() {
    allowRunningProgramToComeForward();
    return appendRequest(m_requestPath);
}

bool OnlyProgram::requestAnswered() const {
    const QFileInfo info(m_requestPath);
    return info.isFile() && !info.isSymLink() && info.size() == 0;
}

} // namespace instance
