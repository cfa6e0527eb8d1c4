// Kills a counting process at random moments, hundreds of times: after every
// kill the count file holds exactly one valid count line, and the next start
// resumes from it with nothing else left in the folder. Where the folder takes
// no new file and the count file is rewritten in place, a save is also killed
// at each of its steps.
#include "entries.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

#include <thread>

#include <fcntl.h>
#include <sys/stat.h>

namespace {

// Puts what a kill left beside the count file ten minutes into the past: a
// start removes only leftovers older than any save can take.
void ageLeftovers(const QString& folder) {
    const QStringList names =
        QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
    for (const QString& name : names) {
        if (name == QLatin1String("dorvenya.txt"))
            continue;
        struct timespec times[2]{};
        ::clock_gettime(CLOCK_REALTIME, &times[0]);
        times[0].tv_sec -= 600;
        times[1] = times[0];
        ::utimensat(AT_FDCWD, QFile::encodeName(QDir(folder).filePath(name)).constData(), times,
                    AT_SYMLINK_NOFOLLOW);
    }
}

} // namespace

class TestCrashSafety : public QObject {
    Q_OBJECT

  private slots:
    void killedAnywhere_fileHoldsOneCountLine_data();
    void killedAnywhere_fileHoldsOneCountLine();
    void inPlaceSave_killedAtEachStep_data();
    void inPlaceSave_killedAtEachStep();
};

void TestCrashSafety::killedAnywhere_fileHoldsOneCountLine_data() {
    QTest::addColumn<int>("kills");
    QTest::addColumn<int>("renameDelayMs");
    QTest::addColumn<bool>("inPlace"); // the folder takes no new file
    QTest::newRow("as the disk comes") << 300 << 0 << false;
    // Many kills then fall between naming the temporary file and the rename,
    // where a kill leaves that file behind for the next start to remove; the
    // loop runs a little longer, so that saves also finish.
    QTest::newRow("renames slowed") << 100 << 20 << false;
    QTest::newRow("rewritten in place") << 200 << 0 << true;
}

void TestCrashSafety::killedAnywhere_fileHoldsOneCountLine() {
    QFETCH(int, kills);
    QFETCH(int, renameDelayMs);
    QFETCH(bool, inPlace);
    if (inPlace && !entries::has(QStringLiteral("refusing-folder")))
        QSKIP("no folder that refuses new files can be made here");
    // A real disk folder in the build tree, where fsync and rename do real work.
    QTemporaryDir dir(QDir::currentPath() + QStringLiteral("/crash-XXXXXX"));
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("dorvenya.txt"));
    {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // Above the target, so that the count only ever grows.
        file.write("5000\r\n");
    }
    if (inPlace)
        QVERIFY(entries::make(QStringLiteral("refusing-folder"), dir.path()));
    const auto release = qScopeGuard([&dir] { entries::release(dir.path()); });

    const QRegularExpression oneLine(QStringLiteral("^(\\d+)\\r\\n$"));
    QRandomGenerator random(20261212);
    qint64 previous = 5000;
    int killsThatLeftAFile = 0;
    const auto entries = [&dir] {
        return QDir(dir.path())
            .entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
    };
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    if (renameDelayMs > 0) {
        env.insert("LD_PRELOAD", QStringLiteral(FAULTINJECT));
        env.insert("DORVENYA_FAULT_DIR", QFileInfo(dir.path()).canonicalFilePath());
        env.insert("DORVENYA_RENAME_DELAY_MS", QString::number(renameDelayMs));
        // AddressSanitizer wants to be first in the list; the preload does not mind.
        const QString asan = env.value("ASAN_OPTIONS");
        env.insert("ASAN_OPTIONS", asan + (asan.isEmpty() ? "" : ":") + "verify_asan_link_order=0");
    }
    QElapsedTimer timer;
    timer.start();
    for (int i = 0; i < kills; ++i) {
        QProcess loop;
        loop.setProcessEnvironment(env);
        loop.start(QStringLiteral(COUNTLOOP), {path});
        QVERIFY(loop.waitForStarted());
        while (!loop.canReadLine() || !QByteArray(loop.peek(1 << 12)).contains("ready\n")) {
            QVERIFY2(loop.waitForReadyRead(10000),
                     qPrintable(QString::fromUtf8(loop.readAllStandardError())));
        }
        const QByteArray start = loop.readLine().trimmed();
        // Counting resumes from what the last kill left.
        QCOMPARE(start, QByteArray("start:") + QByteArray::number(previous));
        // A start removes what a killed save left beside the count file.
        QCOMPARE(entries(), QStringList{"dorvenya.txt"});
        loop.write("go\n");
        QVERIFY(loop.waitForBytesWritten(10000));

        std::this_thread::sleep_for(
            std::chrono::microseconds(random.bounded(15000 + 3000 * renameDelayMs)));
        loop.kill(); // SIGKILL
        QVERIFY(loop.waitForFinished(10000));
        QVERIFY2(!loop.readAllStandardOutput().contains("report:"), "the loop hit an error report");
        if (entries().size() > 1)
            ++killsThatLeftAFile;
        ageLeftovers(dir.path());

        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QString content = QString::fromLatin1(file.readAll());
        const QRegularExpressionMatch match = oneLine.match(content);
        QVERIFY2(match.hasMatch(), qPrintable(QStringLiteral("kill %1 left %2")
                                                  .arg(i)
                                                  .arg(content.toUtf8().toPercentEncoding())));
        const qint64 count = match.captured(1).toLongLong();
        QVERIFY2(
            count >= previous,
            qPrintable(QStringLiteral("kill %1: %2 after %3").arg(i).arg(count).arg(previous)));
        previous = count;
    }
    qInfo("%d kills in %lld ms, count went from 5000 to %lld; %d kills left a temporary file",
          kills, timer.elapsed(), previous, killsThatLeftAFile);
    QVERIFY2(previous > 5000, "the loop never saved a count");

    // The last kill's leftovers go at the next start, too.
    QProcess last;
    last.setProcessEnvironment(env);
    last.start(QStringLiteral(COUNTLOOP), {path});
    QVERIFY(last.waitForStarted());
    while (!QByteArray(last.peek(1 << 12)).contains("ready\n"))
        QVERIFY(last.waitForReadyRead(10000));
    QCOMPARE(entries(), QStringList{"dorvenya.txt"});
    last.kill();
    QVERIFY(last.waitForFinished(10000));
}

// A save in place, killed before its first step and after each of its steps
// (the new line written over the old one's start, synced, cut to its length,
// synced): the next start shows the count from before the press or the one
// the press showed, never none and never another; counting on from it leaves
// one line. The new count may be shorter than the old (the completion, a
// file of several lines) or longer.
void TestCrashSafety::inPlaceSave_killedAtEachStep_data() {
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<QString>("oldCount");
    QTest::addColumn<QString>("newCount");
    QTest::addColumn<QString>("kill");
    QTest::addColumn<bool>("newShown"); // the next start shows the new count

    const struct {
        const char* name;
        QByteArray before;
        const char* oldCount;
        const char* newCount;
    } cases[] = {
        {"the completion, 4444 to 0", "4444\r\n", "4444", "0"},
        {"99 to 100", "99\r\n", "99", "100"},
        {"several lines to one", "3\r\n4\r\n5\r\n", "3", "4"},
    };
    const struct {
        const char* point;
        bool newShown;
    } kills[] = {
        {"before:pwrite:1", false},  {"after:pwrite:1", true}, {"after:fsync:1", true},
        {"after:ftruncate:1", true}, {"after:fsync:2", true},
    };
    for (const auto& c : cases)
        for (const auto& k : kills)
            QTest::addRow("%s, killed %s", c.name, k.point)
                << c.before << QString(c.oldCount) << QString(c.newCount) << QString(k.point)
                << k.newShown;
}

void TestCrashSafety::inPlaceSave_killedAtEachStep() {
    QFETCH(QByteArray, before);
    QFETCH(QString, oldCount);
    QFETCH(QString, newCount);
    QFETCH(QString, kill);
    QFETCH(bool, newShown);
    if (!entries::has(QStringLiteral("refusing-folder")))
        QSKIP("no folder that refuses new files can be made here");
    QTemporaryDir dir(QDir::currentPath() + QStringLiteral("/inplace-XXXXXX"));
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("dorvenya.txt"));
    {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QCOMPARE(file.write(before), before.size());
    }
    QVERIFY(entries::make(QStringLiteral("refusing-folder"), dir.path()));
    const auto release = qScopeGuard([&dir] { entries::release(dir.path()); });

    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("LD_PRELOAD", QStringLiteral(FAULTINJECT));
    env.insert("DORVENYA_FAULT_DIR", QFileInfo(dir.path()).canonicalFilePath());
    env.insert("DORVENYA_KILL", kill);
    const QString asan = env.value("ASAN_OPTIONS");
    env.insert("ASAN_OPTIONS", asan + (asan.isEmpty() ? "" : ":") + "verify_asan_link_order=0");
    {
        QProcess killed;
        killed.setProcessEnvironment(env);
        killed.start(QStringLiteral(COUNTCLI), {path, "tr_TR", "load", "count"});
        QVERIFY(killed.waitForFinished(30000));
        const QString shown = QString::fromUtf8(killed.readAllStandardOutput());
        QVERIFY2(killed.exitStatus() == QProcess::CrashExit, qPrintable("not killed: " + shown));
        // The press showed its new count before the save was cut.
        QVERIFY2(shown.contains("text:" + newCount + '\n'), qPrintable(shown));
    }

    QProcess next;
    next.start(QStringLiteral(COUNTCLI), {path, "tr_TR", "load"});
    QVERIFY(next.waitForFinished(30000));
    const QString start = QString::fromUtf8(next.readAllStandardOutput()).trimmed();
    QCOMPARE(start, "text:" + (newShown ? newCount : oldCount));

    QProcess counted;
    counted.start(QStringLiteral(COUNTCLI), {path, "tr_TR", "load", "count"});
    QVERIFY(counted.waitForFinished(30000));
    QVERIFY(!QString::fromUtf8(counted.readAllStandardOutput()).contains("report:"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QString after = QString::fromLatin1(file.readAll());
    const QString shownThen = newShown ? newCount : oldCount;
    const QString expected =
        shownThen == "4444" ? QStringLiteral("0") : QString::number(shownThen.toLongLong() + 1);
    QCOMPARE(after, expected + QStringLiteral("\r\n"));
    QCOMPARE(QDir(dir.path())
                 .entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System),
             QStringList{"dorvenya.txt"});
}

QTEST_GUILESS_MAIN(TestCrashSafety)
#include "tst_crashsafety.moc"
