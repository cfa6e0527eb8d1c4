// One program per count file: the guard's claims, made by this test and by
// other processes started as the program would be, some of them killed.
#include "countfiles.h"
#include "onlyprogram.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <filesystem>
#include <memory>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

using instance::OnlyProgram;
using Claim = instance::OnlyProgram::Claim;

namespace {

using testsupport::readBytes;
using testsupport::writeBytes;

// The path as the program has it: the system's own bytes.
std::filesystem::path fs(const QString& path) {
    return std::filesystem::path(QFile::encodeName(path).toStdString());
}

// The process a lock's note names, or 0.
qint64 lockHolder(const QString& path) {
    QFile lock(path);
    if (!lock.open(QIODevice::ReadOnly))
        return 0;
    return lock.readLine().trimmed().toLongLong();
}

QStringList entriesOf(const QString& folder) {
    return QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden |
                                  QDir::System);
}

// Another user, as root can start a program: the user's id, a copy of the
// start that this user can run, and the umask it runs with.
struct AsUser {
    uint uid;
    QString program;
    QString umask = QStringLiteral("022");
};

// Another start of the program on path; its first line says what it got.
class Start {
  public:
    explicit Start(const QString& path, int waitMs = 10000,
                   const QProcessEnvironment& env = QProcessEnvironment::systemEnvironment(),
                   const QString& watch = QString(), const QString& workingFolder = QString()) {
        m_process.setProcessEnvironment(env);
        m_process.setWorkingDirectory(workingFolder);
        QStringList arguments{path, QString::number(waitMs)};
        if (!watch.isEmpty())
            arguments << watch;
        m_process.start(QStringLiteral(ONLYPROGRAMSTART), arguments);
    }
    Start(const QString& path, int waitMs, const AsUser& user) {
        const QString id = QString::number(user.uid);
        m_process.start(QStringLiteral("setpriv"),
                        {"--reuid=" + id, "--regid=" + id, "--clear-groups", "sh", "-c",
                         "umask " + user.umask + " && exec \"$0\" \"$@\"", user.program, path,
                         QString::number(waitMs)});
    }
    ~Start() {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished();
        }
    }
    QProcess& process() { return m_process; }
    // Keeps the event loop running meanwhile, so that this test can answer
    // as a holder.
    QString firstLine() {
        QDeadlineTimer deadline(20000);
        while (!m_process.canReadLine() && !deadline.hasExpired()) {
            if (m_process.state() == QProcess::NotRunning && !m_process.canReadLine())
                break;
            QTest::qWait(10);
        }
        return QString::fromLatin1(m_process.readLine()).trimmed();
    }
    QString nextLine() { return firstLine(); }
    bool finishedWith(int code) {
        QDeadlineTimer deadline(20000);
        while (m_process.state() != QProcess::NotRunning && !deadline.hasExpired())
            QTest::qWait(10);
        return m_process.state() == QProcess::NotRunning &&
               m_process.exitStatus() == QProcess::NormalExit && m_process.exitCode() == code;
    }

  private:
    QProcess m_process;
};

} // namespace

class TestOnlyProgram : public QObject {
    Q_OBJECT

  private slots:
    void initTestCase();
    void init();
    void cleanup();

    void firstStart_holds();
    void secondStart_asksHolderToComeForwardAndEnds();
    void killedHolder_nextStartTakesOver();
    void lockNobodyHolds_data();
    void lockNobodyHolds();
    void leftoverAtTheRequestName_isNeverWritten_data();
    void leftoverAtTheRequestName_isNeverWritten();
    void countFileLinkedAtTheLockName_isNeverChanged();
    void strangeFileAtAName_data();
    void strangeFileAtAName();
    void requestFileRemoved_madeAgain();
    void lockRemovedUnderHolder_data();
    void lockRemovedUnderHolder();
    void lockReplacedUnderStart_data();
    void lockReplacedUnderStart();
    void pollingHolder_answers();
    void releasedHolder_nextStartHolds();
    void otherPath_data();
    void otherPath();
    void foldersNotUtf8_keptApart();
    void startsAtOnce_exactlyOneHolds();
    void frozenHolder_secondStartEndsWithoutHolding();
    void lockFolder_data();
    void lockFolder();
    void otherUsersFiles_data();
    void otherUsersFiles();
    void twoStarts_meet_data();
    void twoStarts_meet();

  private:
    // The user's runtime folder for this test and the starts it runs, as a
    // desktop session names it, and the shared temporary folder: neither
    // ever holds a lock or a request file, which go beside the count file.
    QTemporaryDir m_runtime;
    QTemporaryDir m_shared;
    // Holds each test's count files.
    QTemporaryDir m_work;
    std::unique_ptr<QTemporaryDir> m_dir;
    QString path() const { return m_dir->filePath(QStringLiteral("dorvenya.txt")); }
    QString lockName() const { return OnlyProgram::lockFileFor(fs(path())); }
    QString requestName() const { return OnlyProgram::requestFileFor(fs(path())); }
};

void TestOnlyProgram::initTestCase() {
    QVERIFY(m_runtime.isValid());
    QVERIFY(m_shared.isValid());
    QVERIFY(m_work.isValid());
    // Read by this process and the starts it runs; the rows that want
    // another runtime folder name it.
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(m_runtime.path()));
    qputenv("TMPDIR", QFile::encodeName(m_shared.path()));
}

void TestOnlyProgram::init() {
    m_dir = std::make_unique<QTemporaryDir>(m_work.filePath(QStringLiteral("XXXXXX")));
    QVERIFY(m_dir->isValid());
    QVERIFY(QFile::setPermissions(m_runtime.path(), QFileDevice::ReadOwner |
                                                        QFileDevice::WriteOwner |
                                                        QFileDevice::ExeOwner));
}

void TestOnlyProgram::cleanup() {
    // Nothing ever goes to the shared temporary folder, nor to the runtime folder.
    QCOMPARE(entriesOf(m_shared.path()), QStringList());
    QCOMPARE(entriesOf(m_runtime.path()), QStringList());
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(m_runtime.path()));
    qunsetenv("XDG_CACHE_HOME");
}

void TestOnlyProgram::firstStart_holds() {
    OnlyProgram guard(fs(path()));
    QCOMPARE(guard.claim(), Claim::Held);
    // Claiming makes the lock and the request file beside the count file,
    // hidden, and nothing else, nor the count file itself.
    QCOMPARE(entriesOf(m_dir->path()),
             QStringList({".dorvenya.txt.~dorvenya-ask", ".dorvenya.txt.~dorvenya-lock"}));
    QCOMPARE(lockHolder(lockName()), QCoreApplication::applicationPid());
    QCOMPARE(guard.folder(), m_dir->path());
    guard.release();
    QCOMPARE(entriesOf(m_dir->path()), QStringList());
}

void TestOnlyProgram::secondStart_asksHolderToComeForwardAndEnds() {
    QVERIFY(writeBytes(path(), "7\r\n"));

    OnlyProgram guard(fs(path()));
    QSignalSpy asked(&guard, &OnlyProgram::comeForwardRequested);
    QCOMPARE(guard.claim(), Claim::Held);
    for (int i = 1; i <= 2; ++i) {
        Start second(path());
        QCOMPARE(second.firstLine(), QStringLiteral("forwarded"));
        QVERIFY(second.finishedWith(0));
        QCOMPARE(asked.size(), i);
    }
    QCOMPARE(readBytes(path()), QByteArray("7\r\n"));
}

void TestOnlyProgram::killedHolder_nextStartTakesOver() {
    {
        Start holder(path());
        QCOMPARE(holder.firstLine(), QStringLiteral("held"));
        // Still held while it lives.
        Start second(path());
        QCOMPARE(second.firstLine(), QStringLiteral("forwarded"));
        QTRY_VERIFY(holder.process().canReadLine());
        QCOMPARE(holder.process().readLine().trimmed(), QByteArray("forward"));

        holder.process().kill(); // SIGKILL: its lock and request file stay behind
        QVERIFY(holder.process().waitForFinished());
        QCOMPARE(holder.process().exitStatus(), QProcess::CrashExit);
    }
    OnlyProgram guard(fs(path()));
    QSignalSpy asked(&guard, &OnlyProgram::comeForwardRequested);
    QCOMPARE(guard.claim(), Claim::Held);
    // The new holder answers on the name the killed one left.
    Start third(path());
    QCOMPARE(third.firstLine(), QStringLiteral("forwarded"));
    QCOMPARE(asked.size(), 1);
}

void TestOnlyProgram::lockNobodyHolds_data() {
    QTest::addColumn<QByteArray>("content"); // "PID": a live start's, on another count file
    QTest::addColumn<int>("ageSeconds");
    QTest::addColumn<uint>("mode");
    // A start killed between making its lock and writing it leaves it empty.
    QTest::newRow("empty, 10 s old") << QByteArray() << 10 << 0644u;
    QTest::newRow("garbage, 10 s old") << QByteArray("\x01garbage\nxx") << 10 << 0644u;
    QTest::newRow("no number, a day old") << QByteArray("\n\n\n") << 86400 << 0644u;
    // The clock set back since (a dual boot with a system on local time).
    QTest::newRow("empty, dated an hour ahead") << QByteArray() << -3600 << 0644u;
    // A killed holder's number given to another start of the program.
    QTest::newRow("naming a live start that holds another file")
        << QByteArray("PID\nonlyprogramstart\n\n") << 0 << 0644u;
    // ... or to the very start that claims (under Wine, in a sandbox).
    QTest::newRow("naming the claiming process itself")
        << QByteArray("SELF\ntst_onlyprogram\n\n") << 0 << 0644u;
    // Just made, by a start killed at once: nothing to wait for.
    QTest::newRow("empty, just made") << QByteArray() << 0 << 0644u;
    // Made under a private umask; made read-only by a backup tool.
    QTest::newRow("private, a day old") << QByteArray("1\nx\n0\n") << 86400 << 0600u;
    QTest::newRow("read-only") << QByteArray("1\nx\n0\n") << 10 << 0444u;
}

// A lock that no live holder has is taken at once, whatever it holds and
// however old it is; the start's own note is then in it.
void TestOnlyProgram::lockNobodyHolds() {
    QFETCH(QByteArray, content);
    QFETCH(int, ageSeconds);
    QFETCH(uint, mode);
    const QString otherFile = m_dir->filePath(QStringLiteral("other.txt"));
    Start other(otherFile);
    QCOMPARE(other.firstLine(), QStringLiteral("held"));
    content.replace("PID", QByteArray::number(other.process().processId()));
    const bool self = content.contains("SELF");
    content.replace("SELF", QByteArray::number(QCoreApplication::applicationPid()));
    QVERIFY(writeBytes(lockName(), content));
    QFile lock(lockName());
    QVERIFY(lock.open(QIODevice::ReadWrite));
    QVERIFY(lock.setFileTime(QDateTime::currentDateTimeUtc().addSecs(-ageSeconds),
                             QFileDevice::FileModificationTime));
    lock.close();
    QCOMPARE(::chmod(QFile::encodeName(lockName()).constData(), mode), 0);
    if (self) {
        OnlyProgram guard(fs(path()), 1000);
        QCOMPARE(guard.claim(), Claim::Held);
        return;
    }
    Start start(path(), 1000);
    QCOMPARE(start.firstLine(), QStringLiteral("held"));
    if (::geteuid() == 0 || (mode & 0200))
        QCOMPARE(lockHolder(lockName()), start.process().processId());
    // Held: the next start is asked, not another holder.
    Start next(path(), 10000);
    QCOMPARE(next.firstLine(), QStringLiteral("forwarded"));
}

void TestOnlyProgram::leftoverAtTheRequestName_isNeverWritten_data() {
    QTest::addColumn<bool>("hardLink");
    QTest::newRow("a link to another file") << false;
    QTest::newRow("a hard link to the count file") << true;
}

// Whatever stands at the request file's name when a holder starts (here a
// link to another file, or a second name of the count file) is replaced,
// never written through: neither the holder's answer nor a second start's
// request reaches the other file.
void TestOnlyProgram::leftoverAtTheRequestName_isNeverWritten() {
    QFETCH(bool, hardLink);
    const QString other = hardLink ? path() : m_dir->filePath(QStringLiteral("other.txt"));
    QVERIFY(writeBytes(other, "1234\r\n"));
    if (hardLink)
        QCOMPARE(::link(QFile::encodeName(other).constData(),
                        QFile::encodeName(requestName()).constData()),
                 0);
    else
        QVERIFY(QFile::link(other, requestName()));

    OnlyProgram guard(fs(path()));
    QSignalSpy asked(&guard, &OnlyProgram::comeForwardRequested);
    QCOMPARE(guard.claim(), Claim::Held);
    QVERIFY(!QFileInfo(requestName()).isSymLink());
    Start second(path());
    QCOMPARE(second.firstLine(), QStringLiteral("forwarded"));
    QCOMPARE(asked.size(), 1);
    QCOMPARE(readBytes(other), QByteArray("1234\r\n"));
}

// A second name of the count file at the lock's name (a hard link another
// user who may write the folder made) is held as a lock, but neither
// emptied, nor written, nor given the lock's mode; at release only that
// name goes.
void TestOnlyProgram::countFileLinkedAtTheLockName_isNeverChanged() {
    QVERIFY(writeBytes(path(), "40\r\n"));
    QCOMPARE(::chmod(QFile::encodeName(path()).constData(), 0664), 0);
    QCOMPARE(
        ::link(QFile::encodeName(path()).constData(), QFile::encodeName(lockName()).constData()),
        0);
    {
        OnlyProgram guard(fs(path()));
        QCOMPARE(guard.claim(), Claim::Held);
        QCOMPARE(readBytes(path()), QByteArray("40\r\n"));
        QCOMPARE(QFileInfo(path()).permissions(),
                 QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser |
                     QFileDevice::WriteUser | QFileDevice::ReadGroup | QFileDevice::WriteGroup |
                     QFileDevice::ReadOther);
        Start second(path());
        QCOMPARE(second.firstLine(), QStringLiteral("forwarded"));
    }
    QCOMPARE(readBytes(path()), QByteArray("40\r\n"));
    QVERIFY(!QFileInfo::exists(lockName()));
}

void TestOnlyProgram::strangeFileAtAName_data() {
    QTest::addColumn<QString>("what");  // "fifo", "link" or "hardlink"
    QTest::addColumn<QString>("where"); // "request" or "lock"
    QTest::addColumn<bool>("holder");   // a holder runs, stopped
    QTest::addColumn<QString>("outcome");
    QTest::newRow("a FIFO at the request name") << "fifo"
                                                << "request" << true << "noanswer";
    QTest::newRow("a link at the request name") << "link"
                                                << "request" << true << "noanswer";
    // A second name of one of the user's files, which another user who may
    // write the folder can put there: no request is ever added to it.
    QTest::newRow("a hard link at the request name") << "hardlink"
                                                     << "request" << true << "noanswer";
    QTest::newRow("a FIFO at the lock name") << "fifo"
                                             << "lock" << true << "noanswer";
    QTest::newRow("a link at the lock name") << "link"
                                             << "lock" << true << "noanswer";
    QTest::newRow("a FIFO at the lock name, no holder") << "fifo"
                                                        << "lock" << false << "unguarded";
    QTest::newRow("a link at the lock name, no holder") << "link"
                                                        << "lock" << false << "unguarded";
}

// What stands at a name while a holder cannot mend it (here stopped) makes
// a second start neither wait past its deadline, nor write through it, nor
// count beside the holder. Without a holder, what stands at the lock's name
// is named, and the start that counts unguarded is still the one its user's
// next start comes to.
void TestOnlyProgram::strangeFileAtAName() {
    QFETCH(QString, what);
    QFETCH(QString, where);
    QFETCH(bool, holder);
    QFETCH(QString, outcome);
    std::unique_ptr<Start> running;
    pid_t holderPid = 0;
    if (holder) {
        running = std::make_unique<Start>(path());
        QCOMPARE(running->firstLine(), QStringLiteral("held"));
        holderPid = pid_t(running->process().processId());
        QCOMPARE(::kill(holderPid, SIGSTOP), 0);
    }
    const auto wake = qScopeGuard([holderPid] {
        if (holderPid)
            ::kill(holderPid, SIGCONT);
    });

    const QString name = where == "lock" ? lockName() : requestName();
    const QString other = m_dir->filePath(QStringLiteral("other.txt"));
    QVERIFY(writeBytes(other, "1234\r\n"));
    QFile::remove(name);
    if (what == "fifo")
        QCOMPARE(::mkfifo(QFile::encodeName(name).constData(), 0600), 0);
    else if (what == "hardlink")
        QCOMPARE(::link(QFile::encodeName(other).constData(), QFile::encodeName(name).constData()),
                 0);
    else
        QVERIFY(QFile::link(other, name));

    Start second(path(), 500);
    QCOMPARE(second.firstLine(), outcome);
    if (outcome == "noanswer") {
        QVERIFY(second.finishedWith(1));
    } else {
        // Named in its box, and still found by the next start of its user,
        // which does not count beside it.
        QCOMPARE(second.nextLine(), "lock=" + name);
        Start third(path());
        QCOMPARE(third.firstLine(), QStringLiteral("forwarded"));
        QCOMPARE(second.nextLine(), QStringLiteral("forward"));
    }
    QCOMPARE(readBytes(other), QByteArray("1234\r\n"));
    // Nothing another made is removed.
    QVERIFY(QFileInfo(name).isSymLink() || QFileInfo(name).exists());
    if (!holder)
        QFile::remove(name);
}

// A cleaner of the runtime folder may remove the request file under a
// program that runs for days: the holder makes it again and still answers.
void TestOnlyProgram::requestFileRemoved_madeAgain() {
    OnlyProgram guard(fs(path()));
    QSignalSpy asked(&guard, &OnlyProgram::comeForwardRequested);
    QCOMPARE(guard.claim(), Claim::Held);
    QVERIFY(QFile::remove(requestName()));
    QTRY_VERIFY(QFile::exists(requestName()));
    Start second(path());
    QCOMPARE(second.firstLine(), QStringLiteral("forwarded"));
    QCOMPARE(asked.size(), 1);
}

void TestOnlyProgram::lockRemovedUnderHolder_data() {
    QTest::addColumn<QString>("watch"); // the holder's: "" (the file watch) or "poll"
    QTest::addColumn<bool>("stopped");  // the holder cannot act until the second start is done
    QTest::addColumn<bool>("replaced"); // another file renamed over it, rather than removed
    QTest::newRow("a holder that watches") << "" << false << false;
    QTest::newRow("a holder that polls") << "poll" << false << false;
    QTest::newRow("a holder stopped meanwhile") << "" << true << false;
    QTest::newRow("replaced under a holder that watches") << "" << false << true;
    QTest::newRow("replaced under a holder stopped meanwhile") << "" << true << true;
}

// With its lock removed or replaced (a cleaner, a person, a sync tool), the
// holder takes the one at the name again; a start that comes first finds
// the holder's request file in use and does not count beside it.
void TestOnlyProgram::lockRemovedUnderHolder() {
    QFETCH(QString, watch);
    QFETCH(bool, stopped);
    QFETCH(bool, replaced);
    Start holder(path(), 10000, QProcessEnvironment::systemEnvironment(), watch);
    QCOMPARE(holder.firstLine(), QStringLiteral("held"));
    const pid_t holderPid = pid_t(holder.process().processId());
    if (stopped)
        QCOMPARE(::kill(holderPid, SIGSTOP), 0);
    const auto wake = qScopeGuard([holderPid] { ::kill(holderPid, SIGCONT); });
    if (replaced) {
        const QString copy = m_dir->filePath(QStringLiteral("copy"));
        QVERIFY(writeBytes(copy, "0\nreplaced\n0\n"));
        QCOMPARE(::rename(QFile::encodeName(copy).constData(),
                          QFile::encodeName(lockName()).constData()),
                 0);
    } else {
        QVERIFY(QFile::remove(lockName()));
    }

    if (stopped) {
        Start second(path(), 500);
        QCOMPARE(second.firstLine(), QStringLiteral("noanswer"));
        QCOMPARE(::kill(holderPid, SIGCONT), 0);
    }
    // Taken again by the holder, not by the start that came.
    QTRY_COMPARE(lockHolder(lockName()), qint64(holderPid));

    Start third(path());
    QCOMPARE(third.firstLine(), QStringLiteral("forwarded"));
    QTRY_VERIFY(holder.process().canReadLine());
    QByteArray said = holder.process().readAll();
    QVERIFY2(said.trimmed().endsWith("forward"), said.constData());
}

void TestOnlyProgram::lockReplacedUnderStart_data() {
    QTest::addColumn<bool>("heldByAnother");
    // A holder that ends removes its lock while it holds it; another start
    // may have opened it just before, and must not count on that file.
    QTest::newRow("by a lock nobody holds") << false;
    QTest::newRow("by a lock a live program holds") << true;
}

// Between a start's opening of the lock and its locking, another file takes
// the lock's name (a fault planted in the start's system calls): the start
// holds the file at the name or none, never the one that was replaced.
void TestOnlyProgram::lockReplacedUnderStart() {
    QFETCH(bool, heldByAnother);
    QVERIFY(writeBytes(lockName(), "0\nleft\n0\n"));
    std::unique_ptr<Start> other;
    QString replacement = m_dir->filePath(QStringLiteral("replacement"));
    if (heldByAnother) {
        // A holder on another count file in the same folder; its lock then
        // takes this one's name.
        const QString otherFile = m_dir->filePath(QStringLiteral("other.txt"));
        other = std::make_unique<Start>(otherFile);
        QCOMPARE(other->firstLine(), QStringLiteral("held"));
        replacement = OnlyProgram::lockFileFor(fs(otherFile));
        // Stopped, it cannot take a lock of its own anew meanwhile, and
        // keeps holding the file that took this one's name.
        QCOMPARE(::kill(pid_t(other->process().processId()), SIGSTOP), 0);
    } else {
        QVERIFY(writeBytes(replacement, "0\nreplacement\n0\n"));
    }
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("LD_PRELOAD"), QStringLiteral(REPLACEONLOCK));
    env.insert(QStringLiteral("TEST_REPLACE_WITH"), replacement);
    env.insert(QStringLiteral("TEST_REPLACE_AT"), lockName());
    // Under the sanitizers their runtime must come first; a preload before
    // it is allowed to, as this one only calls on to the system.
    const QString asan = env.value(QStringLiteral("ASAN_OPTIONS"));
    env.insert(QStringLiteral("ASAN_OPTIONS"),
               asan + (asan.isEmpty() ? "" : ":") + QStringLiteral("verify_asan_link_order=0"));
    Start start(path(), 500, env);
    if (heldByAnother) {
        QCOMPARE(start.firstLine(), QStringLiteral("noanswer"));
        QCOMPARE(lockHolder(lockName()), other->process().processId());
        QCOMPARE(::kill(pid_t(other->process().processId()), SIGCONT), 0);
    } else {
        QCOMPARE(start.firstLine(), QStringLiteral("held"));
        QVERIFY(!QFileInfo::exists(replacement));
        // The start's note is in the file at the name: that is the one it holds.
        QCOMPARE(lockHolder(lockName()), start.process().processId());
        Start next(path());
        QCOMPARE(next.firstLine(), QStringLiteral("forwarded"));
    }
}

// Where the system refuses a file watch, the holder looks on a timer: it
// still answers, and still mends a removed request file.
void TestOnlyProgram::pollingHolder_answers() {
    OnlyProgram guard(fs(path()), 10000, OnlyProgram::Watch::Poll);
    QSignalSpy asked(&guard, &OnlyProgram::comeForwardRequested);
    QCOMPARE(guard.claim(), Claim::Held);
    Start second(path());
    QCOMPARE(second.firstLine(), QStringLiteral("forwarded"));
    QCOMPARE(asked.size(), 1);
    QVERIFY(QFile::remove(requestName()));
    QTRY_VERIFY(QFile::exists(requestName()));
    Start third(path());
    QCOMPARE(third.firstLine(), QStringLiteral("forwarded"));
    QCOMPARE(asked.size(), 2);
    // Often enough for starts that wait less than a second.
    for (int i = 1; i <= 4; ++i) {
        Start quick(path(), 900);
        QCOMPARE(quick.firstLine(), QStringLiteral("forwarded"));
        QCOMPARE(asked.size(), 2 + i);
    }
}

void TestOnlyProgram::releasedHolder_nextStartHolds() {
    OnlyProgram guard(fs(path()));
    QCOMPARE(guard.claim(), Claim::Held);
    guard.release();
    Start next(path());
    QCOMPARE(next.firstLine(), QStringLiteral("held"));
    OnlyProgram again(fs(path()), 200);
    QCOMPARE(again.claim(), Claim::Forwarded);
}

void TestOnlyProgram::otherPath_data() {
    QTest::addColumn<QString>("how");
    QTest::addColumn<bool>("sameFile");
    QTest::newRow("a count file in another folder") << "other folder" << false;
    QTest::newRow("another name in the same folder") << "other name" << false;
    QTest::newRow("the same file through a link to its folder") << "folder link" << true;
    QTest::newRow("the same file through a link to it") << "file link" << true;
    QTest::newRow("the same file by a path with ..") << "dotdot" << true;
}

// Each start runs as the program does, with HOME the folder as given.
void TestOnlyProgram::otherPath() {
    QFETCH(QString, how);
    QFETCH(bool, sameFile);
    const QString folder = m_dir->filePath(QStringLiteral("home"));
    QVERIFY(QDir().mkpath(folder));
    const QString countFile = folder + QStringLiteral("/dorvenya.txt");
    QVERIFY(writeBytes(countFile, ""));

    QString other;
    if (how == "other folder") {
        QVERIFY(QDir().mkpath(m_dir->filePath(QStringLiteral("home2"))));
        other = m_dir->filePath(QStringLiteral("home2/dorvenya.txt"));
    } else if (how == "other name") {
        other = folder + QStringLiteral("/baska.txt");
    } else if (how == "folder link") {
        QVERIFY(QFile::link(folder, m_dir->filePath(QStringLiteral("link"))));
        other = m_dir->filePath(QStringLiteral("link/dorvenya.txt"));
    } else if (how == "file link") {
        other = m_dir->filePath(QStringLiteral("dorvenya-link.txt"));
        QVERIFY(QFile::link(countFile, other));
    } else {
        QVERIFY(QDir().mkpath(m_dir->filePath(QStringLiteral("x"))));
        other = m_dir->filePath(QStringLiteral("x/../home/dorvenya.txt"));
    }
    const auto withHome = [](const QString& countFile) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        const int slash = countFile.lastIndexOf(QLatin1Char('/'));
        env.insert(QStringLiteral("HOME"), countFile.left(slash));
        return env;
    };

    Start holder(countFile, 10000, withHome(countFile));
    QCOMPARE(holder.firstLine(), QStringLiteral("held"));
    Start second(other, 10000, withHome(other));
    QCOMPARE(second.firstLine(), sameFile ? QStringLiteral("forwarded") : QStringLiteral("held"));
    // A program on another file is left alone.
    QCOMPARE(holder.process().state(), QProcess::Running);
}

// Two folders whose names differ only in a byte that is not UTF-8 (café in
// Latin-1, and the same with another letter) hold two count files.
void TestOnlyProgram::foldersNotUtf8_keptApart() {
    const QByteArray base = QFile::encodeName(m_dir->path());
    const QByteArray first = base + "/caf\xe9";
    const QByteArray second = base + "/caf\xe8";
    for (const QByteArray& folder : {first, second})
        QCOMPARE(::mkdir(folder.constData(), 0700), 0);
    // Qt cannot name them to remove them.
    const auto removeFolders = qScopeGuard([&] {
        for (const QByteArray& folder : {first, second})
            ::rmdir(folder.constData());
    });
    OnlyProgram one(std::filesystem::path((first + "/dorvenya.txt").toStdString()));
    QCOMPARE(one.claim(), Claim::Held);
    OnlyProgram other(std::filesystem::path((second + "/dorvenya.txt").toStdString()), 300);
    QCOMPARE(other.claim(), Claim::Held);
    // Each beside its own count file, and found there by another start.
    for (const QByteArray& folder : {first, second}) {
        struct stat st;
        QCOMPARE(::lstat((folder + "/.dorvenya.txt.~dorvenya-lock").constData(), &st), 0);
    }
    // The holder answers only from its event loop, which this claim holds up.
    OnlyProgram third(std::filesystem::path((first + "/dorvenya.txt").toStdString()), 300);
    QCOMPARE(third.claim(), Claim::NoAnswer);
}

void TestOnlyProgram::startsAtOnce_exactlyOneHolds() {
    for (int round = 0; round < 5; ++round) {
        const QString countFile = m_dir->filePath(QStringLiteral("dorvenya-%1.txt").arg(round));
        std::vector<std::unique_ptr<Start>> starts;
        for (int i = 0; i < 4; ++i)
            starts.push_back(std::make_unique<Start>(countFile));
        QStringList lines;
        for (auto& start : starts)
            lines << start->firstLine();
        QCOMPARE(lines.count(QStringLiteral("held")), 1);
        QCOMPARE(lines.count(QStringLiteral("forwarded")), 3);
    }
}

// A holder that lives but cannot answer (here stopped) is not taken over:
// two programs would lose counts. The second start ends without holding.
void TestOnlyProgram::frozenHolder_secondStartEndsWithoutHolding() {
    Start holder(path());
    QCOMPARE(holder.firstLine(), QStringLiteral("held"));
    QCOMPARE(::kill(pid_t(holder.process().processId()), SIGSTOP), 0);
    OnlyProgram second(fs(path()), 300);
    const Claim claim = second.claim();
    QCOMPARE(::kill(pid_t(holder.process().processId()), SIGCONT), 0);
    QCOMPARE(claim, Claim::NoAnswer);
    // Woken, it answers again.
    OnlyProgram third(fs(path()), 10000);
    QCOMPARE(third.claim(), Claim::Forwarded);
}

// Wherever XDG_RUNTIME_DIR and XDG_CACHE_HOME point, the lock and the
// request file sit beside the count file, and nothing goes there.
void TestOnlyProgram::lockFolder_data() {
    QTest::addColumn<QString>(
        "runtime"); // XDG_RUNTIME_DIR: a mode, "link", "foreign", "missing" or "unset"
    QTest::addColumn<QString>("cache"); // "xdg": XDG_CACHE_HOME; "home": HOME/.cache
    QTest::newRow("the user's private runtime folder") << "0700"
                                                       << "xdg";
    QTest::newRow("a runtime folder others may read") << "0755"
                                                      << "xdg";
    QTest::newRow("a runtime folder the group may write") << "0770"
                                                          << "xdg";
    QTest::newRow("a runtime folder anyone may write") << "1777"
                                                       << "xdg";
    QTest::newRow("a link to a private folder") << "link"
                                                << "xdg";
    QTest::newRow("another user's private runtime folder") << "foreign"
                                                           << "xdg";
    QTest::newRow("a runtime folder that is missing") << "missing"
                                                      << "xdg";
    QTest::newRow("no runtime folder") << "unset"
                                       << "xdg";
    QTest::newRow("no runtime folder, no XDG_CACHE_HOME") << "unset"
                                                          << "home";
}

void TestOnlyProgram::lockFolder() {
    QFETCH(QString, runtime);
    QFETCH(QString, cache);
    const QString folder = m_dir->filePath(QStringLiteral("runtime"));
    if (runtime == "link") {
        const QString target = m_dir->filePath(QStringLiteral("private"));
        QVERIFY(QDir().mkpath(target));
        QCOMPARE(::chmod(QFile::encodeName(target).constData(), 0700), 0);
        QVERIFY(QFile::link(target, folder));
    } else if (runtime == "foreign") {
        if (::geteuid() != 0)
            QSKIP("only root can make a folder of another user's");
        QVERIFY(QDir().mkpath(folder));
        QCOMPARE(::chmod(QFile::encodeName(folder).constData(), 0700), 0);
        QCOMPARE(::chown(QFile::encodeName(folder).constData(), 65534, 65534), 0);
    } else if (runtime != "missing" && runtime != "unset") {
        QVERIFY(QDir().mkpath(folder));
        QCOMPARE(::chmod(QFile::encodeName(folder).constData(), runtime.toUInt(nullptr, 8)), 0);
    }
    if (runtime == "unset")
        qunsetenv("XDG_RUNTIME_DIR");
    else
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(folder));
    const QByteArray home = qgetenv("HOME");
    const auto restoreHome = qScopeGuard([home] { qputenv("HOME", home); });
    const QString countFolder = m_dir->filePath(QStringLiteral("home"));
    QVERIFY(QDir().mkpath(countFolder));
    const QString countFile = countFolder + QStringLiteral("/dorvenya.txt");
    QString cacheFolder;
    if (cache == "xdg") {
        cacheFolder = m_dir->filePath(QStringLiteral("cache"));
        qputenv("XDG_CACHE_HOME", QFile::encodeName(cacheFolder));
    } else {
        qputenv("HOME", QFile::encodeName(countFolder));
        cacheFolder = countFolder + QStringLiteral("/.cache");
    }

    OnlyProgram guard(fs(countFile));
    QCOMPARE(guard.claim(), Claim::Held);
    QCOMPARE(entriesOf(countFolder),
             QStringList({".dorvenya.txt.~dorvenya-ask", ".dorvenya.txt.~dorvenya-lock"}));
    QVERIFY(!QFileInfo::exists(cacheFolder));
    if (QFileInfo(folder).isDir())
        QCOMPARE(entriesOf(folder), QStringList());
    Start second(countFile);
    QCOMPARE(second.firstLine(), QStringLiteral("forwarded"));
}

void TestOnlyProgram::otherUsersFiles_data() {
    // What user A (this test, as root) leaves or runs on a count file in a
    // shared folder, before user B's start (user 65534) reaches it through a
    // link in B's own folder.
    QTest::addColumn<QString>("how");
    QTest::addColumn<QString>("outcome"); // B's start's first line
    QTest::addColumn<QString>("named");   // its second: "folder", "lock" or "user"
    QTest::newRow("the count file's folder takes no new file") << "no new file"
                                                               << "unguarded"
                                                               << "folder";
    // A's program killed: its lock is shared as the count file is, and B's
    // start takes it; A's next start is then told of B's program.
    QTest::newRow("A's killed program left its lock in a shared folder") << "killed"
                                                                         << "held"
                                                                         << "";
    QTest::newRow("A's lock left in a folder that has become read-only")
        << "killed, read-only folder"
        << "held"
        << "";
    // A backup tool, or A's own umask, left a lock that B may only read.
    QTest::newRow("a read-only lock left by A") << "read-only lock"
                                                << "held"
                                                << "";
    // Nobody holds it, and B cannot open it: named, and counted beside nobody.
    QTest::newRow("A's lock left where B cannot open it") << "unopenable lock"
                                                          << "unguarded"
                                                          << "lock";
    // Never counted beside, nor asked, nor waited for.
    QTest::newRow("A's program holds the count file") << "held"
                                                      << "otheruser"
                                                      << "user";
    QTest::newRow("A's program with a private umask, its lock older than any age")
        << "held, umask 077"
        << "otheruser"
        << "user";
    QTest::newRow("A's program holds a lock B cannot open") << "held, private file"
                                                            << "otheruser"
                                                            << "user";
}

// Whatever another user's program left or holds beside a count file both
// users reach, a start never counts beside a program on it, never waits for
// one it cannot ask, and never stops for good on what was left.
void TestOnlyProgram::otherUsersFiles() {
    QFETCH(QString, how);
    QFETCH(QString, outcome);
    QFETCH(QString, named);
    if (::geteuid() != 0)
        QSKIP("only root can start programs as another user");
    const uint userB = 65534;
    // A folder both may write, as a shared folder is; the count file both
    // may write, unless A keeps it to itself.
    const QString shared = m_dir->filePath(QStringLiteral("shared"));
    QVERIFY(QDir().mkpath(shared));
    for (const QString& open : {m_work.path(), m_dir->path()})
        QCOMPARE(::chmod(QFile::encodeName(open).constData(), 0755), 0);
    const QString countFile = shared + QStringLiteral("/dorvenya.txt");
    QVERIFY(writeBytes(countFile, "20\r\n"));
    const bool privateFile = how.endsWith("private file");
    QCOMPARE(::chmod(QFile::encodeName(countFile).constData(), privateFile ? 0644 : 0666), 0);
    QCOMPARE(::chmod(QFile::encodeName(shared).constData(), how == "no new file" ? 0555
                                                            : how.contains("lock") || privateFile
                                                                ? 01777
                                                                : 0777),
             0);
    const QString lock = OnlyProgram::lockFileFor(fs(countFile));
    // B's own folder, and in it B's link to the shared file.
    const QString homeB = m_dir->filePath(QStringLiteral("b"));
    QVERIFY(QDir().mkpath(homeB));
    QCOMPARE(::chown(QFile::encodeName(homeB).constData(), userB, userB), 0);
    const QString linkB = homeB + QStringLiteral("/dorvenya.txt");
    QVERIFY(QFile::link(countFile, linkB));
    const QString program = m_dir->filePath(QStringLiteral("onlyprogramstart"));
    QVERIFY(QFile::copy(QStringLiteral(ONLYPROGRAMSTART), program));
    const AsUser asB{userB, program};
    const AsUser asA{0, program, how.contains("umask 077") ? "077" : "022"};

    std::unique_ptr<Start> programA;
    if (how.startsWith("killed") || how.startsWith("held")) {
        programA = std::make_unique<Start>(countFile, 10000, asA);
        QCOMPARE(programA->firstLine(), QStringLiteral("held"));
        if (how.startsWith("killed")) {
            programA.reset(); // SIGKILL: its lock and request file stay behind
            QVERIFY(QFileInfo::exists(lock));
            if (how.endsWith("read-only folder"))
                QCOMPARE(::chmod(QFile::encodeName(shared).constData(), 0555), 0);
        } else {
            // Older than any age a start could wait for one to be written.
            QFile file(lock);
            QVERIFY(file.open(QIODevice::ReadWrite));
            QVERIFY(file.setFileTime(QDateTime::currentDateTimeUtc().addSecs(-3600),
                                     QFileDevice::FileModificationTime));
        }
    } else if (how.endsWith("lock")) {
        QVERIFY(writeBytes(lock, "1\nroot\n0\n"));
        QCOMPARE(
            ::chmod(QFile::encodeName(lock).constData(), how.startsWith("read-only") ? 0444 : 0600),
            0);
    }
    const QStringList before = entriesOf(shared);

    Start startB(linkB, 3000, asB);
    QCOMPARE(startB.firstLine(), outcome);
    if (named == "folder")
        QCOMPARE(startB.nextLine(), "folder=" + shared);
    else if (named == "lock")
        QCOMPARE(startB.nextLine(), "lock=" + lock);
    else if (named == "user")
        QCOMPARE(startB.nextLine(), QStringLiteral("user=root"));
    if (outcome == "otheruser") {
        // The shared file itself, not B's link; and A's program runs on.
        QCOMPARE(startB.nextLine(), "file=" + countFile);
        QVERIFY(startB.finishedWith(1));
        QCOMPARE(programA->process().state(), QProcess::Running);
        Start nextA(countFile, 10000, asA);
        QCOMPARE(nextA.firstLine(), QStringLiteral("forwarded"));
    } else if (outcome == "held") {
        // B's program is the one on the file now: A's next start is told so.
        QVERIFY(QFileInfo::exists(lock));
        Start startA(countFile, 3000, asA);
        QCOMPARE(startA.firstLine(), QStringLiteral("otheruser"));
        QCOMPARE(startA.nextLine(), QStringLiteral("user=nobody"));
        QCOMPARE(startA.nextLine(), "file=" + countFile);
        // And B's own next start comes to it, where B's program could make
        // its request file; in a read-only folder it says that it does not
        // answer.
        const bool readOnly = how.endsWith("read-only folder");
        Start nextB(linkB, readOnly ? 1000 : 10000, asB);
        QCOMPARE(nextB.firstLine(),
                 readOnly ? QStringLiteral("noanswer") : QStringLiteral("forwarded"));
    } else if (named == "lock") {
        // B's next start comes to the program that counts unguarded.
        Start nextB(linkB, 10000, asB);
        QCOMPARE(nextB.firstLine(), QStringLiteral("forwarded"));
    }
    // Nothing that another made is removed, but the request file a killed
    // program left.
    for (const QString& name : before) {
        if (!name.endsWith(QStringLiteral("~dorvenya-ask")))
            QVERIFY2(QFileInfo::exists(shared + QLatin1Char('/') + name), qPrintable(name));
    }
    QCOMPARE(readBytes(countFile), QByteArray("20\r\n"));
}

void TestOnlyProgram::twoStarts_meet_data() {
    // Each start's environment, as words: "none" (no XDG_RUNTIME_DIR) or
    // "other" (another private runtime folder), else the test's own; the
    // cache folder: "deep" (XDG_CACHE_HOME whose parents do not exist yet),
    // "dangling" (~/.cache a link to nothing), "elsewhere", "relative" with
    // "one" or "two" the working folder, "foreign" (another user's); "link":
    // HOME, and so the count file, reached through a link.
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("second");
    QTest::newRow("desktop, then a shell without XDG_RUNTIME_DIR") << ""
                                                                   << "none";
    QTest::newRow("XDG_RUNTIME_DIR elsewhere") << ""
                                               << "other";
    QTest::newRow("XDG_CACHE_HOME with missing parents") << "none deep"
                                                         << "none deep";
    QTest::newRow("~/.cache a dangling link") << "none dangling"
                                              << "none dangling";
    QTest::newRow("XDG_CACHE_HOME unset, then set") << "none"
                                                    << "none elsewhere";
    QTest::newRow("HOME through a link") << "none"
                                         << "none link";
    QTest::newRow("a relative XDG_CACHE_HOME, from two working folders") << "none relative one"
                                                                         << "none relative two";
    QTest::newRow("the cache folder another user's") << "none foreign"
                                                     << "none foreign";
}

// However two starts of one user on one count file come, exactly one
// counts and the other hands over to it.
void TestOnlyProgram::twoStarts_meet() {
    QFETCH(QString, first);
    QFETCH(QString, second);
    const QString home = m_dir->filePath(QStringLiteral("home"));
    QVERIFY(QDir().mkpath(home));
    const QString homeLink = m_dir->filePath(QStringLiteral("home-link"));
    QVERIFY(QFile::link(home, homeLink));
    struct Way {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        QString countFile;
        QString workingFolder;
    };
    const auto wayOf = [&](const QString& words) {
        Way way;
        const QStringList how = words.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        const QString userHome = how.contains("link") ? homeLink : home;
        way.env.insert(QStringLiteral("HOME"), userHome);
        way.countFile = userHome + QStringLiteral("/dorvenya.txt");
        way.env.remove(QStringLiteral("XDG_CACHE_HOME"));
        if (how.contains("none")) {
            way.env.remove(QStringLiteral("XDG_RUNTIME_DIR"));
        } else if (how.contains("other")) {
            const QString other = m_dir->filePath(QStringLiteral("run2"));
            QDir().mkpath(other);
            ::chmod(QFile::encodeName(other).constData(), 0700);
            way.env.insert(QStringLiteral("XDG_RUNTIME_DIR"), other);
        }
        if (how.contains("deep")) {
            way.env.insert(QStringLiteral("XDG_CACHE_HOME"),
                           m_dir->filePath(QStringLiteral("not/made/yet/cache")));
        } else if (how.contains("elsewhere")) {
            QDir().mkpath(m_dir->filePath(QStringLiteral("cache2")));
            way.env.insert(QStringLiteral("XDG_CACHE_HOME"),
                           m_dir->filePath(QStringLiteral("cache2")));
        } else if (how.contains("dangling")) {
            QFile::link(m_dir->filePath(QStringLiteral("nowhere")),
                        home + QStringLiteral("/.cache"));
        } else if (how.contains("relative")) {
            way.env.insert(QStringLiteral("XDG_CACHE_HOME"), QStringLiteral("cache"));
            way.workingFolder = m_dir->filePath(how.last());
            QDir().mkpath(way.workingFolder);
        } else if (how.contains("foreign")) {
            // Made by another user, closed to others.
            const QByteArray foreign =
                QFile::encodeName(m_dir->filePath(QStringLiteral("foreign")));
            QDir().mkpath(QFile::decodeName(foreign + "/dorvenya/run"));
            for (const QByteArray& folder :
                 {foreign, foreign + "/dorvenya", foreign + "/dorvenya/run"}) {
                ::chmod(folder.constData(), 0700);
                ::chown(folder.constData(), 65534, 65534);
            }
            way.env.insert(QStringLiteral("XDG_CACHE_HOME"), QFile::decodeName(foreign));
        }
        return way;
    };
    if ((first + second).contains("foreign") && ::geteuid() != 0)
        QSKIP("only root can make a folder of another user's");
    const Way one = wayOf(first);
    const Way two = wayOf(second);

    Start holder(one.countFile, 10000, one.env, QString(), one.workingFolder);
    QCOMPARE(holder.firstLine(), QStringLiteral("held"));
    Start next(two.countFile, 10000, two.env, QString(), two.workingFolder);
    QCOMPARE(next.firstLine(), QStringLiteral("forwarded"));
    QVERIFY(next.finishedWith(0));
    QTRY_VERIFY(holder.process().canReadLine());
    QCOMPARE(holder.process().readLine().trimmed(), QByteArray("forward"));
}

QTEST_GUILESS_MAIN(TestOnlyProgram)
#include "tst_onlyprogram.moc"
