#include "onlyprogram.h"

#include "system.h"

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
// A lock that cannot be opened may be passing away: on Windows a file being
// removed cannot be opened for that moment, and a lock just made is shared
// as the count file is a moment after it is made.
constexpr int settleMs = 1000;
// At most this many locks found removed or replaced in one claim before it
// waits like any other: a start that keeps making the lock anew cannot make
// this one spin.
constexpr int moveTries = 20;
// How often a holder makes sure it still has its lock and its request file;
// without a file watch, also how often it looks for requests.
constexpr int tendMs = 2000;
constexpr int pollRequestsMs = 200;

// Hidden where the system hides by a leading dot, and of a form that neither
// a person nor another program gives a file, nor a save's leftovers have.
QString beside(const QString& realCountFile, const char* what) {
    if (realCountFile.isEmpty())
        return {};
    const QFileInfo info(realCountFile);
    return QDir(info.path())
        .filePath(QLatin1Char('.') + info.fileName() + QStringLiteral(".~dorvenya-") +
                  QLatin1String(what));
}

} // namespace

QString OnlyProgram::lockFileFor(const std::filesystem::path& countFile) {
    return beside(realPath(countFile), "lock");
}

QString OnlyProgram::requestFileFor(const std::filesystem::path& countFile) {
    return beside(realPath(countFile), "ask");
}

OnlyProgram::OnlyProgram(const std::filesystem::path& countFile, int waitMs, Watch watch,
                         QObject* parent)
    : QObject(parent), m_waitMs(waitMs), m_poll(watch == Watch::Poll),
      m_realCountFile(realPath(countFile)), m_lockPath(beside(m_realCountFile, "lock")),
      m_requestPath(beside(m_realCountFile, "ask")), m_requestFile(m_requestPath) {
    if (!m_lockPath.isEmpty()) {
        m_folder = QFileInfo(m_lockPath).path();
        m_sharing = sharingFor(m_realCountFile);
    }
    m_lock = std::make_unique<LockFile>(m_lockPath, m_sharing);
    connect(&m_tendTimer, &QTimer::timeout, this, &OnlyProgram::tend);
}

OnlyProgram::~OnlyProgram() {
    release();
}

OnlyProgram::Claim OnlyProgram::claim() {
    if (m_lockPath.isEmpty())
        return unguarded(false);
    const QDeadlineTimer deadline(m_waitMs);
    const QDeadlineTimer settle(qMin(m_waitMs, settleMs));
    bool sent = false;
    int moves = 0;
    for (;;) {
        using Take = LockFile::Take;
        const Take take = m_lock->take();
        if (take == Take::Moved && ++moves < moveTries)
            continue;
        if (take == Take::Taken) {
            if (!holderLives()) {
                hold();
                return Claim::Held;
            }
            // A holder lives whose lock was removed under it: it takes its
            // lock again, and this start asks it to come forward.
            m_lock->release(false);
        } else if (take == Take::CannotMake || take == Take::NotALockFile ||
                   take == Take::CannotOpen) {
            // Never opened, written nor removed; a holder that lives is still asked.
            const bool held = take != Take::CannotMake && inUse(m_lockPath);
            if (!held && !holderLives()) {
                if (take != Take::CannotOpen || settle.hasExpired())
                    return unguarded(take != Take::CannotMake);
                QThread::msleep(pollMs);
                continue;
            }
        }
        // Held by another program.
        const Holder holder = holderOf(m_lockPath, m_requestPath);
        if (holder.otherUser) {
            // Its window is in another session: neither asked nor waited for.
            m_otherUser = holder.user;
            qWarning("dorvenya: %s is open in the program of user %s", qPrintable(m_realCountFile),
                     qPrintable(m_otherUser));
            return Claim::OtherUser;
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

OnlyProgram::Claim OnlyProgram::unguarded(bool lockExists) {
    if (lockExists) {
        m_untakenLock = m_lockPath;
        qWarning("dorvenya: %s cannot be taken", qPrintable(m_lockPath));
        // Still found by its user's next start, which then comes here rather
        // than count beside; and takes the lock once it can be taken.
        hold();
    } else {
        qWarning("dorvenya: no lock can be made beside %s", qPrintable(m_realCountFile));
    }
    return Claim::Unguarded;
}

// A program of any user keeps its request file marked while it runs.
bool OnlyProgram::holderLives() const {
    return inUse(m_requestPath);
}

void OnlyProgram::release() {
    m_tendTimer.stop();
    m_watcher.reset();
    if (m_tending && m_requestFile.isOpen())
        closeAndRemove(m_requestFile, m_requestPath);
    m_tending = false;
    m_lock->release(true);
}

void OnlyProgram::hold() {
    m_tending = true;
    m_watcher = std::make_unique<QFileSystemWatcher>();
    connect(m_watcher.get(), &QFileSystemWatcher::fileChanged, this, &OnlyProgram::tend);
    // Without a request file this program still counts alone; tending tries again.
    if (makeRequestFile(requestFileTries))
        watch(m_requestPath);
    if (m_lock->isHeld())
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
    if (!m_tending)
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
// days: it is taken again before a second start can take it. A start that
// takes it first finds the request file in use, and gives it back. A program
// that could not take its lock at start takes it once it can.
void OnlyProgram::keepLock() {
    if (m_lock->isHeld() && m_lock->stillAtPath()) {
        watch(m_lockPath);
        return;
    }
    auto lock = std::make_unique<LockFile>(m_lockPath, m_sharing);
    if (lock->take() != LockFile::Take::Taken)
        return;
    // The removed file is let go of; nobody can reach it by its name.
    m_lock = std::move(lock);
    watch(m_lockPath);
}

// Removed under a program that runs for days: made again, or no later start
// could ask this one to come forward.
void OnlyProgram::keepRequestFile() {
    if (m_requestFile.isOpen() && stillAt(m_requestFile, m_requestPath)) {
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
        removeName(m_requestPath);
        if (m_requestFile.open(QIODevice::ReadWrite | QIODevice::NewOnly))
            break;
    }
    if (!m_requestFile.isOpen()) {
        qWarning("dorvenya: cannot make %s: %s", qPrintable(m_requestPath),
                 qPrintable(m_requestFile.errorString()));
        return false;
    }
    m_requestFile.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    markRequestFile(m_requestFile);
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
