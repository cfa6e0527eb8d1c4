// Kills a counting process at random moments, hundreds of times: after every
// kill the count file holds exactly one valid count line, and the next start
// resumes from it with nothing else left in the folder.
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <thread>

#include <fcntl.h>
#include <sys/stat.h>

namespace {

// Puts what a kill left beside the count file ten minutes into the past: a
// start removes only leftovers older than any save can take.
void ageLeftovers(const QString& folder)
{
    const QStringList names = QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
    for (const QString& name : names) {
        if (name == QLatin1String("dorvenya.txt"))
            continue;
        struct timespec times[2] {};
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
};

void TestCrashSafety::killedAnywhere_fileHoldsOneCountLine_data()
{
    QTest::addColumn<int>("kills");
    QTest::addColumn<int>("renameDelayMs");
    QTest::newRow("as the disk comes") << 300 << 0;
    // Many kills then fall between naming the temporary file and the rename,
    // where a kill leaves that file behind for the next start to remove; the
    // loop runs a little longer, so that saves also finish.
    QTest::newRow("renames slowed") << 100 << 20;
}

void TestCrashSafety::killedAnywhere_fileHoldsOneCountLine()
{
    QFETCH(int, kills);
    QFETCH(int, renameDelayMs);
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

    const QRegularExpression oneLine(QStringLiteral("^(\\d+)\\r\\n$"));
    QRandomGenerator random(20261212);
    qint64 previous = 5000;
    int killsThatLeftAFile = 0;
    const auto entries = [&dir] {
        return QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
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
            QVERIFY2(loop.waitForReadyRead(10000), qPrintable(QString::fromUtf8(loop.readAllStandardError())));
        }
        const QByteArray start = loop.readLine().trimmed();
        // Counting resumes from what the last kill left.
        QCOMPARE(start, QByteArray("start:") + QByteArray::number(previous));
        // A start removes what a killed save left beside the count file.
        QCOMPARE(entries(), QStringList{"dorvenya.txt"});
        loop.write("go\n");
        QVERIFY(loop.waitForBytesWritten(10000));

        std::this_thread::sleep_for(std::chrono::microseconds(random.bounded(15000 + 3000 * renameDelayMs)));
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
        QVERIFY2(match.hasMatch(), qPrintable(QStringLiteral("kill %1 left %2").arg(i).arg(content.toUtf8().toPercentEncoding())));
        const qint64 count = match.captured(1).toLongLong();
        QVERIFY2(count >= previous, qPrintable(QStringLiteral("kill %1: %2 after %3").arg(i).arg(count).arg(previous)));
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

QTEST_GUILESS_MAIN(TestCrashSafety)
#include "tst_crashsafety.moc"
