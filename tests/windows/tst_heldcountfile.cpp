// Another program holding the count file open for a moment (a virus scanner,
// a search indexer, a backup tool), with the holder a real second process. A
// press: the save waits for it within a bound, and past the bound says that
// the file is in use and saves at the next press. A start: the count is read
// once the holder lets go, within the same bound.
#include "counteroperations.h"
#include "countfile.h"
#include "countfile_p.h"
#include "countfiles.h"
#include "fakeview.h"
#include "runtimeerror.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

#include <qt_windows.h>

using runtime::ErrorNumber;
namespace countfile = counter::countfile;

namespace {

using testsupport::readBytes;

// The waits the save asked for, slept for real: the holder lets go in real time.
int waitedMs = 0;
void recordAndSleep(int ms) {
    waitedMs += ms;
    Sleep(DWORD(ms));
}

} // namespace

class TestHeldCountFile : public QObject {
    Q_OBJECT

  private slots:
    void init();
    void cleanup();

    void countWhileHeld_data();
    void countWhileHeld();
    void startupWhileHeld_data();
    void startupWhileHeld();
    void readOnlyFile_failsAtOnceWithItsOwnError();

  private:
    void startHolder(QProcess& holder, const QString& sharing, int holdMs);

    QScopedPointer<QTemporaryDir> m_dir;
    QString path() const { return m_dir->filePath(QStringLiteral("dorvenya.txt")); }
    QStringList entries() const {
        return QDir(m_dir->path())
            .entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
    }
};

void TestHeldCountFile::init() {
    m_dir.reset(new QTemporaryDir);
    QVERIFY(m_dir->isValid());
    QVERIFY(testsupport::writeBytes(path(), "1250\r\n"));
    waitedMs = 0;
    countfile::detail::retryWaits().wait = recordAndSleep;
}

void TestHeldCountFile::cleanup() {
    countfile::detail::retryWaits().wait = nullptr;
    SetFileAttributesW(reinterpret_cast<const wchar_t*>(QDir::toNativeSeparators(path()).utf16()),
                       FILE_ATTRIBUTE_NORMAL);
}

// Returns once the holder has the file open.
void TestHeldCountFile::startHolder(QProcess& holder, const QString& sharing, int holdMs) {
    holder.start(QCoreApplication::applicationDirPath() + QStringLiteral("/holdfile.exe"),
                 {QDir::toNativeSeparators(path()), sharing, QString::number(holdMs)});
    QVERIFY2(holder.waitForStarted(10000), qPrintable(holder.errorString()));
    while (!holder.canReadLine())
        QVERIFY2(holder.waitForReadyRead(10000), "the holder did not open the file");
    QCOMPARE(holder.readLine().trimmed(), QByteArray("held"));
}

void TestHeldCountFile::countWhileHeld_data() {
    QTest::addColumn<QString>("sharing"); // what the holder shares: r, w, d
    QTest::addColumn<int>("holdMs");
    QTest::addColumn<bool>("saved"); // at the press itself, or only at the next one
    QTest::newRow("a scanner reads it for 300 ms") << "r" << 300 << true;
    QTest::newRow("a scanner reads it for 800 ms") << "r" << 800 << true;
    QTest::newRow("a reader that shares everything, 800 ms") << "rwd" << 800 << true;
    QTest::newRow("held for 10 s") << "r" << 10000 << false;
}

void TestHeldCountFile::countWhileHeld() {
    QFETCH(QString, sharing);
    QFETCH(int, holdMs);
    QFETCH(bool, saved);

    FakeView view;
    counter::CounterOperations ops(view, countfile::pathFromText(path()),
                                   QLocale(QLocale::Turkish, QLocale::Turkey));
    ops.startupLoad();
    QCOMPARE(view.text, QStringLiteral("1250"));

    QProcess holder;
    startHolder(holder, sharing, holdMs);
    if (QTest::currentTestFailed())
        return;

    QElapsedTimer timer;
    timer.start();
    ops.countOperation();
    const qint64 pressMs = timer.elapsed();
    qInfo("the press took %lld ms, %d ms of them asked waits", pressMs, waitedMs);
    // The count shows whatever the save does.
    QCOMPARE(view.text, QStringLiteral("1251"));
    if (saved) {
        QVERIFY2(view.reports.isEmpty(), qPrintable(view.reports.value(0).description));
        QCOMPARE(readBytes(path()), QByteArray("1251\r\n"));
        QVERIFY(holder.waitForFinished(20000));
    } else {
        QCOMPARE(view.reports.size(), 1);
        QCOMPARE(view.reports.first().number, int(ErrorNumber::CountFileInUse));
        const QString description = view.reports.first().description;
        QVERIFY2(
            description.contains(QStringLiteral("başka bir program tarafından kullanılıyor")) &&
                description.contains(QStringLiteral("bir sonraki basışta kaydedilecek")),
            qPrintable(description));
        // The bound: ten waits growing by 25 ms, 1375 ms in all for the one
        // press; well under the 2.5 s a user waits, and long enough for a
        // scanner's usual hold.
        QCOMPARE(waitedMs, 1375);
        QCOMPARE(readBytes(path()), QByteArray("1250\r\n"));
        QCOMPARE(entries(), QStringList{"dorvenya.txt"});

        holder.kill();
        QVERIFY(holder.waitForFinished(10000));
        ops.countOperation();
        QCOMPARE(view.reports.size(), 1);
        QCOMPARE(view.text, QStringLiteral("1252"));
        QCOMPARE(readBytes(path()), QByteArray("1252\r\n"));
    }
    QCOMPARE(entries(), QStringList{"dorvenya.txt"});
}

void TestHeldCountFile::startupWhileHeld_data() {
    QTest::addColumn<QString>("sharing");
    QTest::addColumn<int>("holdMs");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<bool>("waited");
    // As another start's copy, or a save, has it just after the rename.
    QTest::newRow("a rename's delete access, 2 s") << "rwdD" << 2000 << "1250" << false;
    QTest::newRow("a holder that shares nothing, 300 ms") << "-" << 300 << "1250" << true;
    // Past the bound the start shows no count, as for any unreadable file,
    // and leaves the file as it is.
    QTest::newRow("a holder that shares nothing, 10 s") << "-" << 10000 << "" << true;
}

void TestHeldCountFile::startupWhileHeld() {
    QFETCH(QString, sharing);
    QFETCH(int, holdMs);
    QFETCH(QString, shown);
    QFETCH(bool, waited);

    QProcess holder;
    startHolder(holder, sharing, holdMs);
    if (QTest::currentTestFailed())
        return;
    const auto endHolder = [&holder] {
        holder.kill();
        holder.waitForFinished(10000);
    };
    const auto endHolderOnFailure = qScopeGuard(endHolder);
    FakeView view;
    counter::CounterOperations ops(view, countfile::pathFromText(path()),
                                   QLocale(QLocale::Turkish, QLocale::Turkey));
    ops.startupLoad();
    QCOMPARE(view.text, shown);
    QCOMPARE(waitedMs > 0, waited);
    QVERIFY(view.reports.isEmpty());
    endHolder();
    QCOMPARE(readBytes(path()), QByteArray("1250\r\n"));
    QCOMPARE(entries(), QStringList{"dorvenya.txt"});
}

// A read-only count file is the user's mark, not a holder: its own error at
// once, with no wait.
void TestHeldCountFile::readOnlyFile_failsAtOnceWithItsOwnError() {
    QVERIFY(SetFileAttributesW(
        reinterpret_cast<const wchar_t*>(QDir::toNativeSeparators(path()).utf16()),
        FILE_ATTRIBUTE_READONLY));
    FakeView view;
    counter::CounterOperations ops(view, countfile::pathFromText(path()),
                                   QLocale(QLocale::Turkish, QLocale::Turkey));
    ops.startupLoad();
    ops.countOperation();
    QCOMPARE(view.reports.size(), 1);
    QCOMPARE(view.reports.first().number, int(ErrorNumber::CountFileReadOnly));
    QCOMPARE(waitedMs, 0);
    QCOMPARE(readBytes(path()), QByteArray("1250\r\n"));
    QCOMPARE(entries(), QStringList{"dorvenya.txt"});
}

QTEST_GUILESS_MAIN(TestHeldCountFile)
#include "tst_heldcountfile.moc"
