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

#include <memory>
#include <signal.h>

using instance::OnlyProgram;
using Claim = instance::OnlyProgram::Claim;

namespace {

// Another start of the program on path; its first line says what it got.
class Start {
  public:
    explicit Start(const QString& path, int waitMs = 10000,
                   const QProcessEnvironment& env = QProcessEnvironment::systemEnvironment()) {
        m_process.setProcessEnvironment(env);
        m_process.start(QStringLiteral(ONLYPROGRAMSTART), {path, QString::number(waitMs)});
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

    void firstStart_holds();
    void secondStart_asksHolderToComeForwardAndEnds();
    void killedHolder_nextStartTakesOver();
    void leftoverAtTheRequestName_isNeverWritten();
    void requestFileRemoved_madeAgain();
    void releasedHolder_nextStartHolds();
    void otherPath_data();
    void otherPath();
    void startsAtOnce_exactlyOneHolds();
    void frozenHolder_secondStartEndsWithoutHolding();
    void noPlaceForTheLock_runsUnguarded();
    void lockFolder_data();
    void lockFolder();

  private:
    // Holds the locks and request files, also those killed starts leave behind.
    QTemporaryDir m_tempFolder;
    std::unique_ptr<QTemporaryDir> m_dir;
    QString path() const { return m_dir->filePath(QStringLiteral("dorvenya.txt")); }
};

void TestOnlyProgram::initTestCase() {
    QVERIFY(m_tempFolder.isValid());
    // Read by this process and the starts it runs.
    qputenv("TMPDIR", QFile::encodeName(m_tempFolder.path()));
    // The user's runtime folder would come first; the rows that want one name it.
    qunsetenv("XDG_RUNTIME_DIR");
}

void TestOnlyProgram::init() {
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
}

void TestOnlyProgram::firstStart_holds() {
    OnlyProgram guard(path());
    QCOMPARE(guard.claim(), Claim::Held);
    // Claiming touches nothing beside the count file, nor the file itself.
    QVERIFY(QDir(m_dir->path()).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden));
}

void TestOnlyProgram::secondStart_asksHolderToComeForwardAndEnds() {
    QFile file(path());
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write("7\r\n"), 3);
    file.close();

    OnlyProgram guard(path());
    QSignalSpy asked(&guard, &OnlyProgram::comeForwardRequested);
    QCOMPARE(guard.claim(), Claim::Held);
    for (int i = 1; i <= 2; ++i) {
        Start second(path());
        QCOMPARE(second.firstLine(), QStringLiteral("forwarded"));
        QVERIFY(second.finishedWith(0));
        QCOMPARE(asked.size(), i);
    }
    QFile after(path());
    QVERIFY(after.open(QIODevice::ReadOnly));
    QCOMPARE(after.readAll(), QByteArray("7\r\n"));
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
    OnlyProgram guard(path());
    QSignalSpy asked(&guard, &OnlyProgram::comeForwardRequested);
    QCOMPARE(guard.claim(), Claim::Held);
    // The new holder answers on the name the killed one left.
    Start third(path());
    QCOMPARE(third.firstLine(), QStringLiteral("forwarded"));
    QCOMPARE(asked.size(), 1);
}

// Whatever stands at the request file's name when a holder starts (here a
// link to another file) is replaced, never written through: neither the
// holder's answer nor a second start's request reaches the other file.
void TestOnlyProgram::leftoverAtTheRequestName_isNeverWritten() {
    const QString other = m_dir->filePath(QStringLiteral("other.txt"));
    QFile file(other);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write("1234\r\n"), 6);
    file.close();
    const QString requestName =
        QDir(m_tempFolder.path()).filePath(OnlyProgram::keyFor(path()) + QStringLiteral(".ask"));
    QVERIFY(QFile::link(other, requestName));

    OnlyProgram guard(path());
    QSignalSpy asked(&guard, &OnlyProgram::comeForwardRequested);
    QCOMPARE(guard.claim(), Claim::Held);
    QVERIFY(!QFileInfo(requestName).isSymLink());
    Start second(path());
    QCOMPARE(second.firstLine(), QStringLiteral("forwarded"));
    QCOMPARE(asked.size(), 1);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), QByteArray("1234\r\n"));
}

// A cleaner of the temporary folder may remove the request file under a
// program that runs for days: the holder makes it again and still answers.
void TestOnlyProgram::requestFileRemoved_madeAgain() {
    OnlyProgram guard(path());
    QSignalSpy asked(&guard, &OnlyProgram::comeForwardRequested);
    QCOMPARE(guard.claim(), Claim::Held);
    const QString requestName =
        QDir(m_tempFolder.path()).filePath(OnlyProgram::keyFor(path()) + QStringLiteral(".ask"));
    QVERIFY(QFile::remove(requestName));
    QTRY_VERIFY(QFile::exists(requestName));
    Start second(path());
    QCOMPARE(second.firstLine(), QStringLiteral("forwarded"));
    QCOMPARE(asked.size(), 1);
}

void TestOnlyProgram::releasedHolder_nextStartHolds() {
    OnlyProgram guard(path());
    QCOMPARE(guard.claim(), Claim::Held);
    guard.release();
    Start next(path());
    QCOMPARE(next.firstLine(), QStringLiteral("held"));
    OnlyProgram again(path(), 200);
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

void TestOnlyProgram::otherPath() {
    QFETCH(QString, how);
    QFETCH(bool, sameFile);
    const QString folder = m_dir->filePath(QStringLiteral("home"));
    QVERIFY(QDir().mkpath(folder));
    const QString countFile = folder + QStringLiteral("/dorvenya.txt");
    QFile file(countFile);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();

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

    Start holder(countFile);
    QCOMPARE(holder.firstLine(), QStringLiteral("held"));
    Start second(other);
    QCOMPARE(second.firstLine(), sameFile ? QStringLiteral("forwarded") : QStringLiteral("held"));
    // A program on another file is left alone.
    QCOMPARE(holder.process().state(), QProcess::Running);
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
    OnlyProgram second(path(), 300);
    const Claim claim = second.claim();
    QCOMPARE(::kill(pid_t(holder.process().processId()), SIGCONT), 0);
    QCOMPARE(claim, Claim::NoAnswer);
    // Woken, it answers again.
    OnlyProgram third(path(), 10000);
    QCOMPARE(third.claim(), Claim::Forwarded);
}

// Without a temporary folder to hold the lock the program still opens: it
// says so, and counts alone as before.
void TestOnlyProgram::noPlaceForTheLock_runsUnguarded() {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("TMPDIR"), m_dir->filePath(QStringLiteral("missing")));
    Start start(path(), 10000, env);
    QCOMPARE(start.firstLine(), QStringLiteral("unguarded"));
    QVERIFY(start.finishedWith(1));
}

void TestOnlyProgram::lockFolder_data() {
    QTest::addColumn<QString>("runtime"); // XDG_RUNTIME_DIR: "private", "open", "missing", "unset"
    QTest::addColumn<bool>("inRuntime");
    QTest::newRow("the user's private runtime folder") << "private" << true;
    QTest::newRow("a runtime folder open to others") << "open" << false;
    QTest::newRow("a runtime folder that is missing") << "missing" << false;
    QTest::newRow("no runtime folder") << "unset" << false;
}

// The lock and the request file go to the user's runtime folder where that is
// private, else to the temporary folder; both starts find them there.
void TestOnlyProgram::lockFolder() {
    QFETCH(QString, runtime);
    QFETCH(bool, inRuntime);
    const QString folder = m_dir->filePath(QStringLiteral("runtime"));
    if (runtime != "missing")
        QVERIFY(QDir().mkpath(folder));
    if (runtime == "private")
        QVERIFY(QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                  QFileDevice::ExeOwner));
    if (runtime == "open")
        QVERIFY(QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                  QFileDevice::ExeOwner | QFileDevice::ReadOther |
                                                  QFileDevice::ExeOther));
    if (runtime != "unset")
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(folder));
    const auto restore = qScopeGuard([] { qunsetenv("XDG_RUNTIME_DIR"); });

    OnlyProgram guard(path());
    QCOMPARE(guard.claim(), Claim::Held);
    const QString key = OnlyProgram::keyFor(path());
    const QString expected = inRuntime ? folder : m_tempFolder.path();
    const QString other = inRuntime ? m_tempFolder.path() : folder;
    for (const char* suffix : {".lock", ".ask"}) {
        QVERIFY(QFile::exists(QDir(expected).filePath(key + QLatin1String(suffix))));
        QVERIFY(!QFile::exists(QDir(other).filePath(key + QLatin1String(suffix))));
    }
    Start second(path());
    QCOMPARE(second.firstLine(), QStringLiteral("forwarded"));
}

QTEST_GUILESS_MAIN(TestOnlyProgram)
#include "tst_onlyprogram.moc"
