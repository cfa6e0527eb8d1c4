#include "counteroperations.h"
#include "countfile.h"
#include "countfileplace.h"
#include "countfiles.h"
#include "entries.h"
#include "fakeview.h"
#include "runtimeerror.h"

#include <QDir>
#include <QFile>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <latch>
#include <thread>

namespace {

using testsupport::readBytes;
using testsupport::writeBytes;

// A file that is not there.
const QByteArray none = testsupport::unreadable;

} // namespace

// Where the count is kept when the root of drive C may or may not take new
// files: the folders are given, so every row runs on a temporary tree.
class TestCountFilePlace : public QObject {
    Q_OBJECT

  private slots:
    void init();
    void cleanup();

    void choose_data();
    void choose();
    void choose_copyImpossible_keepsRootFile_data();
    void choose_copyImpossible_keepsRootFile();
    void choose_twoFirstStartsAtOnce_sameFile();
    void countFilePath_homeNameNotUtf8_keepsItsBytes();

  private:
    QScopedPointer<QTemporaryDir> m_dir;
    QString root() const { return m_dir->filePath(QStringLiteral("C")); }
    QString redirect() const { return m_dir->filePath(QStringLiteral("Local/VirtualStore")); }
};

void TestCountFilePlace::init() {
    m_dir.reset(new QTemporaryDir);
    QVERIFY(m_dir->isValid());
}

void TestCountFilePlace::cleanup() {
    entries::release(root());
}

void TestCountFilePlace::choose_data() {
    QTest::addColumn<bool>("rootTakesFiles");
    QTest::addColumn<QByteArray>("rootBefore");
    QTest::addColumn<QByteArray>("redirectedBefore");
    QTest::addColumn<QString>("chosen"); // "root" or "redirected"
    QTest::addColumn<QString>("shown");  // the count text after the start-up load
    QTest::addColumn<QByteArray>("rootAfter");
    QTest::addColumn<QByteArray>("redirectedAfter");

    QTest::newRow("root takes files, first start") << true << none << none << "root"
                                                   << "1" << QByteArray("1\r\n") << none;
    QTest::newRow("root takes files, a count there")
        << true << QByteArray("1250\r\n") << none << "root"
        << "1251" << QByteArray("1251\r\n") << none;
    QTest::newRow("root takes files, a redirected copy is what was seen")
        << true << QByteArray("1250\r\n") << QByteArray("300\r\n") << "redirected"
        << "301" << QByteArray("1250\r\n") << QByteArray("301\r\n");
    if (!entries::has("refusing-folder"))
        return;
    QTest::newRow("root refuses, first start") << false << none << none << "redirected"
                                               << "1" << none << QByteArray("1\r\n");
    QTest::newRow("root refuses, the root's count carried over")
        << false << QByteArray("1250\r\n") << none << "redirected"
        << "1251" << QByteArray("1250\r\n") << QByteArray("1251\r\n");
    QTest::newRow("root refuses, hand edit carried over as it is")
        << false << QByteArray("\xEF\xBB\xBF 77,notes\r\nmore\r\n") << none << "redirected"
        << "78" << QByteArray("\xEF\xBB\xBF 77,notes\r\nmore\r\n") << QByteArray("78\r\n");
    QTest::newRow("root refuses, redirected copy already there")
        << false << QByteArray("1250\r\n") << QByteArray("300\r\n") << "redirected"
        << "301" << QByteArray("1250\r\n") << QByteArray("301\r\n");
}

// Which file is chosen, which one the start-up load reads and which one the
// next count writes: no count is lost on any row.
void TestCountFilePlace::choose() {
    QFETCH(bool, rootTakesFiles);
    QFETCH(QByteArray, rootBefore);
    QFETCH(QByteArray, redirectedBefore);
    QFETCH(QString, chosen);
    QFETCH(QString, shown);
    QFETCH(QByteArray, rootAfter);
    QFETCH(QByteArray, redirectedAfter);

    QVERIFY(QDir().mkpath(root()));
    if (rootBefore != none)
        QVERIFY(writeBytes(QDir(root()).filePath("dorvenya.txt"), rootBefore));
    if (redirectedBefore != none) {
        QVERIFY(QDir().mkpath(redirect()));
        QVERIFY(writeBytes(QDir(redirect()).filePath("dorvenya.txt"), redirectedBefore));
    }
    if (!rootTakesFiles)
        QVERIFY(entries::make("refusing-folder", root()));

    const std::filesystem::path path = counter::chooseCountFile(root(), redirect());
    QCOMPARE(QDir::cleanPath(QDir::fromNativeSeparators(counter::countfile::displayPath(path))),
             QDir(chosen == "root" ? root() : redirect()).filePath(QStringLiteral("dorvenya.txt")));
    // The probe leaves nothing behind.
    QCOMPARE(QDir(root()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
             rootBefore == none ? QStringList() : QStringList{"dorvenya.txt"});

    FakeView view;
    counter::CounterOperations ops(view, path, QLocale(QLocale::Turkish, QLocale::Turkey));
    ops.startupLoad();
    ops.countOperation();
    QVERIFY(view.reports.isEmpty());
    QCOMPARE(view.text, shown);
    QCOMPARE(readBytes(QDir(root()).filePath("dorvenya.txt")), rootAfter);
    QCOMPARE(readBytes(QDir(redirect()).filePath("dorvenya.txt")), redirectedAfter);
}

// A copy that cannot be made leaves the root's file in use: its count shows.
// The root takes no new file, so a press rewrites the file in place where it
// may be written, and says why it cannot where it is read-only.
void TestCountFilePlace::choose_copyImpossible_keepsRootFile_data() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("error"); // of the press; 0: none
    QTest::addColumn<QByteArray>("fileAfter");
    QTest::newRow("writable: counted in place") << "file" << 0 << QByteArray("1251\r\n");
    QTest::newRow("read-only: the press says so")
        << "readonly" << int(runtime::ErrorNumber::CountFileReadOnly) << QByteArray("1250\r\n");
}

void TestCountFilePlace::choose_copyImpossible_keepsRootFile() {
    QFETCH(QString, kind);
    QFETCH(int, error);
    QFETCH(QByteArray, fileAfter);
    if (!entries::has("refusing-folder"))
        QSKIP("no folder here refuses new files");
    QVERIFY(QDir().mkpath(root()));
    QVERIFY(entries::make(kind, QDir(root()).filePath("dorvenya.txt"), "1250\r\n"));
    // A file where the redirect folder's parent should be.
    QVERIFY(writeBytes(m_dir->filePath("Local"), "in the way"));
    QVERIFY(entries::make("refusing-folder", root()));

    const std::filesystem::path path = counter::chooseCountFile(root(), redirect());
    QCOMPARE(QDir::cleanPath(QDir::fromNativeSeparators(counter::countfile::displayPath(path))),
             QDir(root()).filePath(QStringLiteral("dorvenya.txt")));
    FakeView view;
    counter::CounterOperations ops(view, path, QLocale(QLocale::Turkish, QLocale::Turkey));
    ops.startupLoad();
    QCOMPARE(view.text, QStringLiteral("1250"));
    ops.countOperation();
    QCOMPARE(view.reports.size(), error == 0 ? 0 : 1);
    if (error != 0)
        QCOMPARE(view.reports.first().number, error);
    QCOMPARE(readBytes(QDir(root()).filePath("dorvenya.txt")), fileAfter);
    QCOMPARE(QDir(root()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
             QStringList{"dorvenya.txt"});
}

// Two first starts at the same moment on a root that takes no new files:
// while one copies the root's count into the redirect folder, the other
// looks there. Both must count in the same file, or the one in the root
// fails every save and the other's count is the only one kept.
void TestCountFilePlace::choose_twoFirstStartsAtOnce_sameFile() {
    if (!entries::has("refusing-folder"))
        QSKIP("no folder here refuses new files");
    const std::filesystem::path redirected =
        counter::countfile::pathFromText(QDir(redirect()).filePath(QStringLiteral("dorvenya.txt")));
    for (int round = 0; round < 40; ++round) {
        QVERIFY(QDir().mkpath(root()));
        QVERIFY(writeBytes(QDir(root()).filePath("dorvenya.txt"), "1250\r\n"));
        QVERIFY(entries::make("refusing-folder", root()));

        std::filesystem::path chosen[2];
        std::latch ready(2);
        const auto start = [&](int i) {
            ready.arrive_and_wait();
            chosen[i] = counter::chooseCountFile(root(), redirect());
        };
        std::thread first(start, 0);
        std::thread second(start, 1);
        first.join();
        second.join();

        QCOMPARE(counter::countfile::displayPath(chosen[0]),
                 counter::countfile::displayPath(redirected));
        QCOMPARE(counter::countfile::displayPath(chosen[1]),
                 counter::countfile::displayPath(redirected));
        QCOMPARE(readBytes(QDir(redirect()).filePath("dorvenya.txt")), QByteArray("1250\r\n"));
        // Neither start left a temporary file of its copy.
        QCOMPARE(QDir(redirect()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
                 QStringList{"dorvenya.txt"});

        entries::release(root());
        QVERIFY(QDir(m_dir->path()).removeRecursively());
        QVERIFY(QDir().mkpath(m_dir->path()));
    }
}

// A home folder named in Latin-1 ("caf\xe9"), as older systems made them: the
// count there shows and the next count goes into that very file.
void TestCountFilePlace::countFilePath_homeNameNotUtf8_keepsItsBytes() {
    if (!entries::has("undecodable-name"))
        QSKIP("file names here are text, not bytes");
    const std::filesystem::path home =
        std::filesystem::path(QFile::encodeName(m_dir->path()).toStdString()) / "caf\xe9";
    const auto removeHome = qScopeGuard([&home] { std::filesystem::remove_all(home); });
    QVERIFY(std::filesystem::create_directory(home));
    const std::filesystem::path file = home / "dorvenya.txt";
    std::ofstream(file, std::ios::binary) << "1250\r\n";
    const QByteArray oldHome = qgetenv("HOME");
    const auto restoreHome = qScopeGuard([&oldHome] { qputenv("HOME", oldHome); });
    qputenv("HOME", QByteArray::fromStdString(home.string()));

    const std::filesystem::path path = counter::countFilePath();
    QCOMPARE(QByteArray::fromStdString(path.string()), QByteArray::fromStdString(file.string()));
    FakeView view;
    counter::CounterOperations ops(view, path, QLocale(QLocale::Turkish, QLocale::Turkey));
    ops.startupLoad();
    QCOMPARE(view.text, QStringLiteral("1250"));
    ops.countOperation();
    QVERIFY(view.reports.isEmpty());
    QCOMPARE(view.text, QStringLiteral("1251"));
    std::ifstream in(file, std::ios::binary);
    QCOMPARE(std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()),
             std::string("1251\r\n"));
    // Nothing was made at a decoded look-alike of the name.
    const auto names = std::filesystem::directory_iterator(home.parent_path());
    QCOMPARE(std::distance(begin(names), end(names)), 1);
}

QTEST_GUILESS_MAIN(TestCountFilePlace)
#include "tst_countfileplace.moc"
