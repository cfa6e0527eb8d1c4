// Kills a counting process at random moments, hundreds of times: after every
// kill the count file holds exactly one valid count line, and the next start
// resumes from it.
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <thread>

class TestCrashSafety : public QObject {
    Q_OBJECT

private slots:
    void killedAnywhere_fileHoldsOneCountLine();
};

void TestCrashSafety::killedAnywhere_fileHoldsOneCountLine()
{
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
    const int kills = 300;
    QElapsedTimer timer;
    timer.start();
    for (int i = 0; i < kills; ++i) {
        QProcess loop;
        loop.start(QStringLiteral(COUNTLOOP), {path});
        QVERIFY(loop.waitForStarted());
        while (!loop.canReadLine() || !QByteArray(loop.peek(1 << 12)).contains("ready\n")) {
            QVERIFY2(loop.waitForReadyRead(10000), qPrintable(QString::fromUtf8(loop.readAllStandardError())));
        }
        const QByteArray start = loop.readLine().trimmed();
        // Counting resumes from what the last kill left.
        QCOMPARE(start, QByteArray("start:") + QByteArray::number(previous));

        std::this_thread::sleep_for(std::chrono::microseconds(random.bounded(15000)));
        loop.kill(); // SIGKILL
        QVERIFY(loop.waitForFinished(10000));
        QVERIFY2(!loop.readAllStandardOutput().contains("report:"), "the loop hit an error report");

        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QString content = QString::fromLatin1(file.readAll());
        const QRegularExpressionMatch match = oneLine.match(content);
        QVERIFY2(match.hasMatch(), qPrintable(QStringLiteral("kill %1 left %2").arg(i).arg(content.toUtf8().toPercentEncoding())));
        const qint64 count = match.captured(1).toLongLong();
        QVERIFY2(count >= previous, qPrintable(QStringLiteral("kill %1: %2 after %3").arg(i).arg(count).arg(previous)));
        previous = count;
    }
    qInfo("%d kills in %lld ms, count went from 5000 to %lld", kills, timer.elapsed(), previous);
    QVERIFY2(previous > 5000, "the loop never saved a count");
}

QTEST_GUILESS_MAIN(TestCrashSafety)
#include "tst_crashsafety.moc"
