// One program per count file: the guard's claims, made by this test and by
// other processes started as the program would be, some of them killed.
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

// The path as the program has it: the system's own bytes.
std::filesystem::path fs(const QString& path) {
    return std::filesystem::path(QFile::encodeName(path).toStdString());
}

bool hasStickyBit(const QString& path) {
    struct stat st;
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 && (st.st_mode & S_ISVTX);
}

void writeFile(const QString& path, const QByteArray& content) {
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(content), content.size());
}

QByteArray readFile(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(cannot read)");
}

// Another start of the program on path; its first line says what it got.
class Start {
  public:
    explicit Start(const QString& path, int waitMs = 10000,
                   const QProcessEnvironment& env = QProcessEnvironment::systemEnvironment(),
                   const QString& watch = QString()) {
        m_process.setProcessEnvironment(env);
        QStringList arguments{path, QString::number(waitMs)};
        if (!watch.isEmpty())
            arguments << watch;
        m_process.start(QStringLiteral(ONLYPROGRAMSTART), arguments);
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
    void leftoverAtTheRequestName_isNeverWritten();
    void strangeFileAtAName_data();
    void strangeFileAtAName();
    void requestFileRemoved_madeAgain();
    void lockRemovedUnderHolder_data();
    void lockRemovedUnderHolder();
    void pollingHolder_answers();
    void releasedHolder_nextStartHolds();
    void otherPath_data();
    void otherPath();
    void foldersNotUtf8_keptApart();
    void startsAtOnce_exactlyOneHolds();
    void frozenHolder_secondStartEndsWithoutHolding();
    void lockFolder_data();
    void lockFolder();
    void noPrivateFolder_runsUnguarded_data();
    void noPrivateFolder_runsUnguarded();

  private:
    // The user's runtime folder for this test and the starts it runs: it
    // holds the locks and request files, also those killed starts leave.
    QTemporaryDir m_runtime;
    // The shared temporary folder, which must never hold them.
    QTemporaryDir m_shared;
    // Holds each test's count files.
    QTemporaryDir m_work;
    std::unique_ptr<QTemporaryDir> m_dir;
    QString path() const { return m_dir->filePath(QStringLiteral("dorvenya.txt")); }
    QString named(const QString& countFile, const char* suffix) const {
        return QDir(m_runtime.path())
            .filePath(OnlyProgram::keyFor(fs(countFile)) + QLatin1String(suffix));
    }
    QString lockName() const { return named(path(), ".lock"); }
    QString requestName() const { return named(path(), ".ask"); }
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
    // Nothing ever goes to the shared temporary folder.
    QCOMPARE(QDir(m_shared.path())
                 .entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System),
             QStringList());
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(m_runtime.path()));
    qunsetenv("XDG_CACHE_HOME");
}

void TestOnlyProgram::firstStart_holds() {
    OnlyProgram guard(fs(path()));
    QCOMPARE(guard.claim(), Claim::Held);
    // Claiming touches nothing beside the count file, nor the file itself.
    QVERIFY(QDir(m_dir->path()).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden));
    // The runtime folder's cleaner leaves both files to a program that runs for days.
    QVERIFY(hasStickyBit(lockName()));
    QVERIFY(hasStickyBit(requestName()));
}

void TestOnlyProgram::secondStart_asksHolderToComeForwardAndEnds() {
    writeFile(path(), "7\r\n");

    OnlyProgram guard(fs(path()));
    QSignalSpy asked(&guard, &OnlyProgram::comeForwardRequested);
    QCOMPARE(guard.claim(), Claim::Held);
    for (int i = 1; i <= 2; ++i) {
        Start second(path());
        QCOMPARE(second.firstLine(), QStringLiteral("forwarded"));
        QVERIFY(second.finishedWith(0));
        QCOMPARE(asked.size(), i);
    }
    QCOMPARE(readFile(path()), QByteArray("7\r\n"));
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
    QTest::addColumn<bool>("takenAtOnce");
    // A start killed between making its lock and writing it leaves it empty.
    QTest::newRow("empty, 10 s old") << QByteArray() << 10 << true;
    QTest::newRow("garbage, 10 s old") << QByteArray("\x01garbage\nxx") << 10 << true;
    QTest::newRow("no number, a day old") << QByteArray("\n\n\n") << 86400 << true;
    // A killed holder's number given to another start of the program.
    QTest::newRow("naming a live start that holds another file")
        << QByteArray("PID\nonlyprogramstart\n\n") << 0 << true;
    // One just made may be a start writing it right now: taken only later.
    QTest::newRow("empty, just made") << QByteArray() << 0 << false;
}

// A lock that no live holder has is taken over: at once where it names a
// process, else once it is older than a start takes to write one.
void TestOnlyProgram::lockNobodyHolds() {
    QFETCH(QByteArray, content);
    QFETCH(int, ageSeconds);
    QFETCH(bool, takenAtOnce);
    const QString otherFile = m_dir->filePath(QStringLiteral("other.txt"));
    Start other(otherFile);
    QCOMPARE(other.firstLine(), QStringLiteral("held"));
    content.replace("PID", QByteArray::number(other.process().processId()));
    writeFile(lockName(), content);
    QFile lock(lockName());
    QVERIFY(lock.open(QIODevice::ReadWrite));
    QVERIFY(lock.setFileTime(QDateTime::currentDateTimeUtc().addSecs(-ageSeconds),
                             QFileDevice::FileModificationTime));
    lock.close();

    Start start(path(), 1000);
    if (takenAtOnce) {
        QCOMPARE(start.firstLine(), QStringLiteral("held"));
        return;
    }
    QCOMPARE(start.firstLine(), QStringLiteral("noanswer"));
    QCOMPARE(readFile(lockName()), content);
    // Left as it is, it does not block for good.
    Start later(path(), 10000);
    QCOMPARE(later.firstLine(), QStringLiteral("held"));
}

// Whatever stands at the request file's name when a holder starts (here a
// link to another file) is replaced, never written through: neither the
// holder's answer nor a second start's request reaches the other file.
void TestOnlyProgram::leftoverAtTheRequestName_isNeverWritten() {
    const QString other = m_dir->filePath(QStringLiteral("other.txt"));
    writeFile(other, "1234\r\n");
    QVERIFY(QFile::link(other, requestName()));

    OnlyProgram guard(fs(path()));
    QSignalSpy asked(&guard, &OnlyProgram::comeForwardRequested);
    QCOMPARE(guard.claim(), Claim::Held);
    QVERIFY(!QFileInfo(requestName()).isSymLink());
    Start second(path());
    QCOMPARE(second.firstLine(), QStringLiteral("forwarded"));
    QCOMPARE(asked.size(), 1);
    QCOMPARE(readFile(other), QByteArray("1234\r\n"));
}

void TestOnlyProgram::strangeFileAtAName_data() {
    QTest::addColumn<QString>("what");  // "fifo" or "link"
    QTest::addColumn<QString>("where"); // "request" or "lock"
    QTest::addColumn<bool>("holder");   // a holder runs, stopped
    QTest::addColumn<QString>("outcome");
    QTest::newRow("a FIFO at the request name") << "fifo"
                                                << "request" << true << "noanswer";
    QTest::newRow("a link at the request name") << "link"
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
// count beside the holder.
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
    writeFile(other, "1234\r\n");
    QFile::remove(name);
    if (what == "fifo")
        QCOMPARE(::mkfifo(QFile::encodeName(name).constData(), 0600), 0);
    else
        QVERIFY(QFile::link(other, name));

    Start second(path(), 500);
    QCOMPARE(second.firstLine(), outcome);
    QVERIFY(second.finishedWith(1));
    QCOMPARE(readFile(other), QByteArray("1234\r\n"));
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
    QTest::newRow("a holder that watches") << "" << false;
    QTest::newRow("a holder that polls") << "poll" << false;
    QTest::newRow("a holder stopped meanwhile") << "" << true;
}

// With its lock removed (a cleaner, a person), the holder takes it again; a
// start that comes first finds the holder's request file in use and does
// not count beside it.
void TestOnlyProgram::lockRemovedUnderHolder() {
    QFETCH(QString, watch);
    QFETCH(bool, stopped);
    Start holder(path(), 10000, QProcessEnvironment::systemEnvironment(), watch);
    QCOMPARE(holder.firstLine(), QStringLiteral("held"));
    const pid_t holderPid = pid_t(holder.process().processId());
    if (stopped)
        QCOMPARE(::kill(holderPid, SIGSTOP), 0);
    const auto wake = qScopeGuard([holderPid] { ::kill(holderPid, SIGCONT); });
    QVERIFY(QFile::remove(lockName()));

    if (stopped) {
        Start second(path(), 500);
        QCOMPARE(second.firstLine(), QStringLiteral("noanswer"));
        QCOMPARE(::kill(holderPid, SIGCONT), 0);
    }
    // Taken again by the holder, not by the start that came, and marked
    // again for the cleaner.
    QTRY_VERIFY(hasStickyBit(lockName()));
    QLockFile lock(lockName());
    qint64 lockPid = 0;
    QVERIFY(lock.getLockInfo(&lockPid, nullptr, nullptr));
    QCOMPARE(lockPid, qint64(holderPid));

    Start third(path());
    QCOMPARE(third.firstLine(), QStringLiteral("forwarded"));
    QTRY_VERIFY(holder.process().canReadLine());
    QByteArray said = holder.process().readAll();
    QVERIFY2(said.trimmed().endsWith("forward"), said.constData());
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
    writeFile(countFile, "");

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

// XDG_RUNTIME_DIR is used only where it is the user's own and closed to
// others; else the lock goes to a folder of the program's own in the user's
// cache folder, made closed to others. Both starts find it there.
void TestOnlyProgram::lockFolder_data() {
    QTest::addColumn<QString>("runtime"); // XDG_RUNTIME_DIR: a mode, "link", "missing" or "unset"
    QTest::addColumn<QString>("cache");   // "xdg": XDG_CACHE_HOME; "home": HOME/.cache
    QTest::addColumn<bool>("inRuntime");
    QTest::newRow("the user's private runtime folder") << "0700"
                                                       << "xdg" << true;
    QTest::newRow("a runtime folder others may read") << "0755"
                                                      << "xdg" << false;
    QTest::newRow("a runtime folder the group may write") << "0770"
                                                          << "xdg" << false;
    QTest::newRow("a runtime folder anyone may write") << "1777"
                                                       << "xdg" << false;
    QTest::newRow("a link to a private folder") << "link"
                                                << "xdg" << false;
    QTest::newRow("a runtime folder that is missing") << "missing"
                                                      << "xdg" << false;
    QTest::newRow("no runtime folder") << "unset"
                                       << "xdg" << false;
    QTest::newRow("no runtime folder, no XDG_CACHE_HOME") << "unset"
                                                          << "home" << false;
}

void TestOnlyProgram::lockFolder() {
    QFETCH(QString, runtime);
    QFETCH(QString, cache);
    QFETCH(bool, inRuntime);
    const QString folder = m_dir->filePath(QStringLiteral("runtime"));
    if (runtime == "link") {
        const QString target = m_dir->filePath(QStringLiteral("private"));
        QVERIFY(QDir().mkpath(target));
        QCOMPARE(::chmod(QFile::encodeName(target).constData(), 0700), 0);
        QVERIFY(QFile::link(target, folder));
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
    QString cacheFolder;
    if (cache == "xdg") {
        cacheFolder = m_dir->filePath(QStringLiteral("cache"));
        qputenv("XDG_CACHE_HOME", QFile::encodeName(cacheFolder));
    } else {
        QVERIFY(QDir().mkpath(m_dir->filePath(QStringLiteral("home"))));
        qputenv("HOME", QFile::encodeName(m_dir->filePath(QStringLiteral("home"))));
        cacheFolder = m_dir->filePath(QStringLiteral("home/.cache"));
    }
    const QString ownFolder = cacheFolder + QStringLiteral("/dorvenya/run");

    OnlyProgram guard(fs(path()));
    QCOMPARE(guard.claim(), Claim::Held);
    const QString expected = inRuntime ? folder : ownFolder;
    for (const char* suffix : {".lock", ".ask"}) {
        const QString name = OnlyProgram::keyFor(fs(path())) + QLatin1String(suffix);
        QVERIFY(QFile::exists(QDir(expected).filePath(name)));
        QVERIFY(!QFile::exists(QDir(inRuntime ? ownFolder : folder).filePath(name)));
    }
    if (!inRuntime) {
        struct stat st;
        QCOMPARE(::lstat(QFile::encodeName(ownFolder).constData(), &st), 0);
        QCOMPARE(st.st_mode & 07777, mode_t(0700));
    }
    Start second(path());
    QCOMPARE(second.firstLine(), QStringLiteral("forwarded"));
}

void TestOnlyProgram::noPrivateFolder_runsUnguarded_data() {
    QTest::addColumn<QString>("how");
    QTest::newRow("the program's folder open to others") << "open";
    QTest::newRow("the program's folder a link") << "link";
    QTest::newRow("a cache folder that cannot be made") << "cannot make";
}

// Where no folder closed to others can be had, the program still opens and
// counts alone, rather than keep its lock where others could take it.
void TestOnlyProgram::noPrivateFolder_runsUnguarded() {
    QFETCH(QString, how);
    const QString cache = m_dir->filePath(how == "cannot make" ? QStringLiteral("missing/cache")
                                                               : QStringLiteral("cache"));
    const QString own = cache + QStringLiteral("/dorvenya/run");
    if (how == "open") {
        QVERIFY(QDir().mkpath(own));
        QCOMPARE(::chmod(QFile::encodeName(own).constData(), 0777), 0);
    } else if (how == "link") {
        QVERIFY(QDir().mkpath(cache + QStringLiteral("/dorvenya")));
        const QString target = m_dir->filePath(QStringLiteral("elsewhere"));
        QVERIFY(QDir().mkpath(target));
        QCOMPARE(::chmod(QFile::encodeName(target).constData(), 0700), 0);
        QVERIFY(QFile::link(target, own));
    }
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("XDG_RUNTIME_DIR"));
    env.insert(QStringLiteral("XDG_CACHE_HOME"), cache);
    Start start(path(), 10000, env);
    QCOMPARE(start.firstLine(), QStringLiteral("unguarded"));
    QVERIFY(start.finishedWith(1));
    if (how != "cannot make")
        QVERIFY(QDir(own).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden));
}

QTEST_GUILESS_MAIN(TestOnlyProgram)
#include "tst_onlyprogram.moc"
