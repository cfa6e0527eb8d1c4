/*
 * Tests the counter's count-file functions with Qt Test: reading the first field of a count file,
 * finding whether any digit stands in it, creating a new file, rewriting one through a Rewrite
 * object, and removing a save's leftover temporary files. Each test works in a fresh temporary
 * folder on the entry "dorvenya.txt", whose kind (read-only, hidden, fifo, link and so on)
 * entries::make sets up. Rows for kinds a system cannot make are only added where entries::has
 * reports them, and entries::release is called once a test is done with such an entry. A rewrite
 * is always driven in the same order: construct Rewrite on the path, call open, then
 * writeLineAndCommit. Failures arrive as RuntimeErrorException, whose error number and description
 * the tests check.
 */
#include "countfile.h"
#include "countfile_p.h"
#include "countfiles.h"
#include "entries.h"
#include "runtimeerror.h"

#include <QBuffer>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

using runtime::ErrorNumber;
namespace countfile = counter::countfile;

namespace {

using testsupport::readBytes;
using testsupport::writeBytes;

// Turns an ErrorNumber into an int, so that data rows can store it in an int column and compare it
// with the number a caught error carries.
constexpr int number(ErrorNumber n) {
    return static_cast<int>(n);
}

// A stream that hands out its data in small pieces and then fails every
// further read: reading past the first line shows up as an error.
class FirstLineOnlyDevice : public QIODevice {
  public:
    // Opens itself read-only at once, so readFirstField can read from it with no further setup;
    // the data is taken by value and moved in.
    explicit FirstLineOnlyDevice(QByteArray data) : m_data(std::move(data)) {
        open(QIODevice::ReadOnly);
    }
    // Being sequential, the device offers no seeking and no known size, so a reader has to take it
    // forward as a stream.
    bool isSequential() const override { return true; }
    // Counts each read asked for after all data was handed out; the test expects zero, which holds
    // only if the reader stops at the first line end.
    int readsPastData = 0;

  protected:
    // Hands out at most two bytes per call. For "  314\r\n" (seven bytes) the position goes 0, 2,
    // 4, 6, 7, giving "  ", "31", "4\r" and "\n"; any later call fails with -1.
    qint64 readData(char* out, qint64 max) override {
        if (m_pos >= m_data.size()) {
            ++readsPastData;
            setErrorString(QStringLiteral("read past the first line"));
            return -1;
        }
        // The smallest of the caller's room, two, and what is left; at position 6 with room for
        // 16384 bytes, min(16384, 2) is 2 and min(2, 7 - 6) is 1.
        const qint64 n = qMin<qint64>(qMin<qint64>(max, 2), m_data.size() - m_pos);
        memcpy(out, m_data.constData() + m_pos, size_t(n));
        m_pos += n;
        return n;
    }
    // Writing is refused: the device is only ever read.
    qint64 writeData(const char*, qint64) override { return -1; }

  private:
    QByteArray m_data;
    // Index of the next byte to hand out; it only grows, up to the data's size.
    qint64 m_pos = 0;
};

// An endless first line of digits, like a huge file without a line end.
class EndlessDigitsDevice : public QIODevice {
  public:
    // Opened read-only at construction, like the other test device.
    EndlessDigitsDevice() { open(QIODevice::ReadOnly); }
    bool isSequential() const override { return true; }
    // Total bytes handed out so far; the test bounds it to show the reader gave up near its field
    // limit.
    qint64 delivered = 0;

  protected:
    // Fills the whole buffer with '1' each time and never signals an end or an error, so only the
    // reader's own limit can stop the read.
    qint64 readData(char* out, qint64 max) override {
        memset(out, '1', size_t(max));
        delivered += max;
        return max;
    }
    qint64 writeData(const char*, qint64) override { return -1; }
};

} // namespace

// Qt Test object whose private slots are the test functions; a slot ending in "_data" supplies the
// rows for the slot of the same name without it, and init runs before each row so that every row
// starts in an empty folder.
class TestCountFile : public QObject {
    Q_OBJECT

  private slots:
    void init();

    void exists_data();
    void exists();

    void readFirstField_data();
    void readFirstField();
    void readFirstField_fails_data();
    void readFirstField_fails();
    void readFirstField_stopsAtFirstLineEnd();
    void readFirstField_endlessLine_stopsAtLimit();
    void readCount_digitsInFile_data();
    void readCount_digitsInFile();

    void create_writesZeroLine();
    void create_neverReplaces_data();
    void create_neverReplaces();
    void rewrite_exactLineAndNothingElse_data();
    void rewrite_exactLineAndNothingElse();
    void rewrite_keepsPermissions();
    void rewrite_throughSymlink_keepsLink();
    void rewrite_throughSymlinkToNonUtf8Path_keepsLink();
    void rewrite_open_refuses_data();
    void rewrite_open_refuses();
    void rewrite_openedButNotCommitted_keepsOldFile();
    void rewrite_fileInUse_keepsOldFile();
    void rewrite_markedFile_namesItsMarks_data();
    void rewrite_markedFile_namesItsMarks();
    void rewrite_temporaryFile_hiddenUntilInPlace();
    void rewrite_folderTakesNoNewFile_rewritesInPlace_data();
    void rewrite_folderTakesNoNewFile_rewritesInPlace();
    void rewrite_folderTakesNoNewFile_readOnlyFileStays();
    void removeLeftovers_removesOnlyTemporaryFiles_data();
    void removeLeftovers_removesOnlyTemporaryFiles();

  private:
    // The folder for the current row; reset in init, which deletes the previous QTemporaryDir and
    // with it, by that class's default, its folder.
    QScopedPointer<QTemporaryDir> m_dir;
    // Full path of the count file inside the current folder; whether anything stands there depends
    // on the test.
    QString path() const { return m_dir->filePath(QStringLiteral("dorvenya.txt")); }
    // The same path in the std::filesystem form the countfile functions take, converted by
    // countfile::pathFromText.
    std::filesystem::path countPath() const { return countfile::pathFromText(path()); }
};

void TestCountFile::init() {
    // A new folder per row keeps entries made by one row, such as a fifo or a read-only file, out
    // of the next.
    m_dir.reset(new QTemporaryDir);
    QVERIFY(m_dir->isValid());
}

// Only a regular file counts as an existing count file, whether empty, read-only or reached
// through a link; a folder, a dangling link, a fifo, and a hidden or system-marked file do not.
void TestCountFile::exists_data() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("expected");
    QTest::newRow("missing") << "missing" << false;
    QTest::newRow("regular file") << "file" << true;
    QTest::newRow("empty regular file") << "empty" << true;
    QTest::newRow("read-only file") << "readonly" << true;
    QTest::newRow("folder") << "folder" << false;
    const struct {
        const char* name;
        const char* kind;
        bool expected;
    } systemRows[] = {
        {"link to a file", "link-file", true}, {"link to a folder", "link-folder", false},
        {"dangling link", "dangling", false},  {"fifo", "fifo", false},
        {"hidden file", "hidden", false},      {"system file", "system", false},
    };
    // These kinds depend on the system, so a row is added only where entries::has reports the kind
    // can be made; elsewhere the test simply has fewer rows.
    for (const auto& row : systemRows)
        if (entries::has(row.kind))
            QTest::newRow(row.name) << QString(row.kind) << row.expected;
}

void TestCountFile::exists() {
    QFETCH(QString, kind);
    QFETCH(bool, expected);
    // The "missing" row leaves the path empty, so nothing is made before the check.
    if (kind != "missing")
        QVERIFY(entries::make(kind, path()));
    QCOMPARE(countfile::exists(countPath()), expected);
    entries::release(path());
}

// Expected fields: leading blanks and tabs are skipped, and the field ends at a comma, a CR, an LF
// or the end of the file. A UTF-8 byte order mark is dropped only at the very start, and UTF-16
// files marked as such are decoded first.
void TestCountFile::readFirstField_data() {
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("expected");

    QTest::newRow("as written") << QByteArray("123\r\n") << "123";
    QTest::newRow("no line end") << QByteArray("42") << "42";
    QTest::newRow("leading blanks") << QByteArray("  7\r\n") << "7";
    QTest::newRow("leading tab") << QByteArray("\t9\r\n") << "9";
    QTest::newRow("comma then a letter ends the field") << QByteArray("12,abc\r\n") << "12";
    QTest::newRow("comma then a blank ends the field") << QByteArray("12, 5\r\n") << "12";
    // Only the first line counts: "3\r\n4\r\n5\r\n" gives "3".
    QTest::newRow("several lines") << QByteArray("3\r\n4\r\n5\r\n") << "3";
    QTest::newRow("unix line ends") << QByteArray("8\n9\n") << "8";
    // The field is returned as text even if it holds no digits; judging it as a count is left to
    // the caller.
    QTest::newRow("letters") << QByteArray("abc\r\n") << "abc";
    QTest::newRow("line end only") << QByteArray("\r\n") << "";
    // The first line is blank, so the field is empty although "7" stands on the next line; compare
    // the blanks-only file with no line end, which raises CountFileEmpty instead.
    QTest::newRow("blanks then line end") << QByteArray("   \r\n7\r\n") << "";
    QTest::newRow("comma first") << QByteArray(",x\r\n") << "";
    QTest::newRow("byte order mark") << QByteArray("\xEF\xBB\xBF"
                                                   "17\r\n")
                                     << "17";
    QTest::newRow("byte order mark, blanks") << QByteArray("\xEF\xBB\xBF  17\r\n") << "17";
    // A blank precedes the mark here, so the mark is no longer at the start and stays in the
    // field.
    QTest::newRow("byte order mark later is kept") << QByteArray(" \xEF\xBB\xBF"
                                                                 "1\r\n")
                                                   << QString::fromUtf8("\xEF\xBB\xBF"
                                                                        "1");
    // Undecodable bytes do not raise an error; the digits after them are still returned.
    QTest::newRow("invalid UTF-8") << QByteArray("\xFF\xFF"
                                                 "9\r\n")
                                   << QString::fromUtf8("\xEF\xBF\xBD\xEF\xBF\xBD"
                                                        "9");
    QTest::newRow("truncated UTF-8 sequence")
        << QByteArray("9\xC3") << QString::fromUtf8("9\xEF\xBF\xBD");
    QTest::newRow("Turkish letters") << QByteArray("s\xC4\xB1"
                                                   "f\xC4\xB1"
                                                   "r\r\n")
                                     << QString::fromUtf8("s\xC4\xB1"
                                                          "f\xC4\xB1"
                                                          "r");
    // What Windows editors write as "Unicode": UTF-16 with its byte order mark.
    QTest::newRow("UTF-16 LE") << QByteArray("\xFF\xFE"
                                             "1\0"
                                             "2\0"
                                             "3\0"
                                             "4\0"
                                             "\r\0"
                                             "\n\0",
                                             14)
                               << "1234";
    // The big-endian form of the row above: the same 14 bytes with each pair swapped, giving the
    // same "1234".
    QTest::newRow("UTF-16 BE") << QByteArray("\xFE\xFF"
                                             "\0"
                                             "1\0"
                                             "2\0"
                                             "3\0"
                                             "4\0"
                                             "\r\0"
                                             "\n",
                                             14)
                               << "1234";
    QTest::newRow("UTF-16 LE, blanks, no line end") << QByteArray("\xFF\xFE"
                                                                  " \0"
                                                                  "\t\0"
                                                                  "7\0",
                                                                  8)
                                                    << "7";
    QTest::newRow("UTF-16 LE, several lines") << QByteArray("\xFF\xFE"
                                                            "8\0"
                                                            "\n\0"
                                                            "9\0",
                                                            8)
                                              << "8";
    QTest::newRow("UTF-16 LE, Turkish letters") << QByteArray("\xFF\xFE"
                                                              "s\0"
                                                              "\x31\x01"
                                                              "r\0",
                                                              8)
                                                << QString::fromUtf8("s\xC4\xB1r");
    // Five bytes: a two-byte mark, two bytes for "5", and one stray byte, which is dropped, so the
    // field is "5".
    QTest::newRow("UTF-16 LE, an odd last byte") << QByteArray("\xFF\xFE"
                                                               "5\0"
                                                               "6",
                                                               5)
                                                 << "5";
    // A lone CR also ends the line, so "2000\r3\r" gives "2000".
    QTest::newRow("CR only") << QByteArray("2000\r") << "2000";
    QTest::newRow("CR only, several lines") << QByteArray("2000\r3\r") << "2000";
    // Leading blanks do not count toward the field limit: a megabyte of them still yields "5".
    QTest::newRow("megabyte of blanks, then a number") << QByteArray(1024 * 1024, ' ') + "5\r\n"
                                                       << "5";
    // What follows the first line end is never examined, so a megabyte after it changes nothing.
    QTest::newRow("a megabyte after the first line")
        << QByteArray("6\r\n") + QByteArray(1024 * 1024, 'x') << "6";
    // A field exactly maxFieldBytes long is accepted; the row "one byte over the limit" below
    // raises CountFileFieldTooLong.
    QTest::newRow("field as long as the limit")
        << QByteArray(countfile::maxFieldBytes, '1') + "\r\n"
        << QString(countfile::maxFieldBytes, QLatin1Char('1'));
}

void TestCountFile::readFirstField() {
    QFETCH(QByteArray, content);
    QFETCH(QString, expected);
    // Each row writes its bytes to a real file and reads them back through the path form of
    // readFirstField.
    QVERIFY(writeBytes(path(), content));
    QCOMPARE(countfile::readFirstField(countPath()), expected);
}

// An empty, blank-only or mark-only file raises CountFileEmpty, in UTF-8 and UTF-16 alike, and a
// field longer than maxFieldBytes raises CountFileFieldTooLong.
void TestCountFile::readFirstField_fails_data() {
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<int>("error");
    QTest::newRow("empty file") << QByteArray() << number(ErrorNumber::CountFileEmpty);
    QTest::newRow("blanks only") << QByteArray("   \t ") << number(ErrorNumber::CountFileEmpty);
    QTest::newRow("byte order mark only")
        << QByteArray("\xEF\xBB\xBF") << number(ErrorNumber::CountFileEmpty);
    QTest::newRow("megabyte first line") << QByteArray(1024 * 1024, '7') + "\r\n"
                                         << number(ErrorNumber::CountFileFieldTooLong);
    QTest::newRow("one byte over the limit") << QByteArray(countfile::maxFieldBytes + 1, '1')
                                             << number(ErrorNumber::CountFileFieldTooLong);
    QTest::newRow("70,000 digits") << QByteArray(70000, '4') + "\r\n"
                                   << number(ErrorNumber::CountFileFieldTooLong);
    QTest::newRow("UTF-16 byte order mark only")
        << QByteArray("\xFF\xFE") << number(ErrorNumber::CountFileEmpty);
    // A big-endian mark followed by a single UTF-16 blank, four bytes in all.
    QTest::newRow("UTF-16 blanks only")
        << QByteArray("\xFE\xFF\0 ", 4) << number(ErrorNumber::CountFileEmpty);
    // One number to a person ("2,5" with Turkish settings, 1250 with
    // English ones), never its first part.
    const int notPlain = number(ErrorNumber::CountFileUnreadNotPlainDigits);
    // A comma followed directly by a digit makes the field not plain digits, while a comma
    // followed by a letter or a blank simply ends it ("12,abc" and "12, 5" give "12").
    QTest::newRow("2,5") << QByteArray("2,5\r\n") << notPlain;
    QTest::newRow("1,250") << QByteArray("1,250\r\n") << notPlain;
    QTest::newRow("12,5 after blanks") << QByteArray("  12,5") << notPlain;
    // Even with nothing before the comma, ",5" is refused rather than read as an empty field,
    // unlike ",x".
    QTest::newRow(",5") << QByteArray(",5\r\n") << notPlain;
    // The same refusal after UTF-16 decoding, so the check is made on the decoded text.
    QTest::newRow("1,250 in UTF-16") << QByteArray("\xFF\xFE"
                                                   "1\0"
                                                   ",\0"
                                                   "2\0"
                                                   "5\0"
                                                   "0\0",
                                                   12)
                                     << notPlain;
    QTest::newRow("1,250,000") << QByteArray("1,250,000\r\n") << notPlain;
}

// Beyond the error number, every failure's description has to name the file in native separators,
// so the user can find it.
void TestCountFile::readFirstField_fails() {
    QFETCH(QByteArray, content);
    QFETCH(int, error);
    QVERIFY(writeBytes(path(), content));
    try {
        countfile::readFirstField(countPath());
        QFAIL("no error raised");
    } catch (const runtime::RuntimeErrorException& e) {
        QCOMPARE(e.error().number, error);
        const QString description = e.error().description;
        QVERIFY2(description.contains(QDir::toNativeSeparators(path())), qPrintable(description));
        if (error == number(ErrorNumber::CountFileUnreadNotPlainDigits)) {
            // Quotes the number as the file holds it, advises plain digits, never a reset.
            const QString line = (content.startsWith("\xFF\xFE")
                                      ? QString::fromUtf16(reinterpret_cast<const char16_t*>(
                                                               content.constData() + 2),
                                                           (content.size() - 2) / 2)
                                      : QString::fromLatin1(content))
                                     .trimmed();
            // The quoted line, the "yalnızca rakamlarla" advice and the absence of "Sil" are
            // checked together; the description is printed if any of them fails.
            QVERIFY2(description.contains('"' + line + '"') &&
                         description.contains(QStringLiteral("yalnızca rakamlarla")) &&
                         !description.contains(QStringLiteral("Sil")),
                     qPrintable(description));
        }
        // A too-long field's message names the limit in bytes and likewise never advises "Sil".
        if (error == number(ErrorNumber::CountFileFieldTooLong)) {
            QVERIFY2(description.contains(QString::number(countfile::maxFieldBytes)) &&
                         !description.contains(QStringLiteral("Sil")),
                     qPrintable(description));
        }
    }
}

// The stream form of readFirstField takes a device and a name. With data handed out two bytes at a
// time, it returns "314" and never asks for more after the line end, so it does not read the
// stream to its end.
void TestCountFile::readFirstField_stopsAtFirstLineEnd() {
    FirstLineOnlyDevice device("  314\r\n");
    QCOMPARE(countfile::readFirstField(device, "x"), QStringLiteral("314"));
    QCOMPARE(device.readsPastData, 0);
}

// A first line that never ends has to fail with CountFileFieldTooLong, not hang; the delivered
// bound shows the reader stopped within a few limits' worth of bytes.
void TestCountFile::readFirstField_endlessLine_stopsAtLimit() {
    EndlessDigitsDevice device;
    try {
        countfile::readFirstField(device, "x");
        QFAIL("no error raised");
    } catch (const runtime::RuntimeErrorException& e) {
        QCOMPARE(e.error().number, number(ErrorNumber::CountFileFieldTooLong));
    }
    QVERIFY(device.delivered < 4 * countfile::maxFieldBytes);
}

// Whether a digit stands in the file: "Sil" is advised only where none does.
void TestCountFile::readCount_digitsInFile_data() {
    // A digit anywhere counts, on later lines too and even after the first field ends ("abc,x7");
    // Arabic-Indic digits count as well, and UTF-16 content is decoded before the search.
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<bool>("digits");
    QTest::newRow("a count") << QByteArray("123\r\n") << true;
    QTest::newRow("letters") << QByteArray("abc\r\n") << false;
    QTest::newRow("digits among letters") << QByteArray("12abc\r\n") << true;
    QTest::newRow("an empty first line, a count below") << QByteArray("\r\n2000\r\n") << true;
    QTest::newRow("blanks, then a count below") << QByteArray("   \r\n7\r\n") << true;
    QTest::newRow("letters, then a count below") << QByteArray("sayı\r\n2000\r\n") << true;
    QTest::newRow("letters, a comma, a letter and a count") << QByteArray("abc,x7\r\n") << true;
    QTest::newRow("line end only") << QByteArray("\r\n") << false;
    QTest::newRow("letters on every line") << QByteArray("abc\r\ndef\r\n") << false;
    QTest::newRow("Arabic-Indic digits") << QByteArray("\xD9\xA1\xD9\xA2\r\n") << true;
    QTest::newRow("UTF-16: an empty first line, a count below") << QByteArray("\xFF\xFE"
                                                                              "\r\0"
                                                                              "\n\0"
                                                                              "5\0",
                                                                              8)
                                                                << true;
}

void TestCountFile::readCount_digitsInFile() {
    QFETCH(QByteArray, content);
    QFETCH(bool, digits);
    QVERIFY(writeBytes(path(), content));
    // Only the digitsInFile flag of readCount's result is checked here.
    QCOMPARE(countfile::readCount(countPath()).digitsInFile, digits);
}

void TestCountFile::create_writesZeroLine() {
    // A new count file holds exactly "0\r\n".
    countfile::create(countPath());
    QCOMPARE(readBytes(path()), QByteArray("0\r\n"));
    // Hidden entries are listed too, so a leftover temporary file from the create would show here.
    QCOMPARE(QDir(m_dir->path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
             QStringList{"dorvenya.txt"});
}

// What stands at the path, also what does not count as a count file, stays.
void TestCountFile::create_neverReplaces_data() {
    QTest::addColumn<QString>("kind");
    // Every kind listed here must make create throw, an ordinary file with content included.
    for (const char* kind :
         {"file", "empty", "readonly", "folder", "dangling", "fifo", "hidden", "system"})
        if (entries::has(kind))
            QTest::newRow(kind) << QString(kind);
}

void TestCountFile::create_neverReplaces() {
    QFETCH(QString, kind);
    // Each entry is made with "1250\r\n", so a change to its content would be seen.
    QVERIFY(entries::make(kind, path(), "1250\r\n"));
    const QStringList before =
        QDir(m_dir->path())
            .entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
    // A fifo would block a reader.
    const auto content = [this] {
        return QFileInfo(path()).isFile() ? readBytes(path()) : QByteArray();
    };
    // For a folder, fifo or dangling link the content is empty on both sides, so only the listing
    // check can catch a change.
    const QByteArray before_content = content();
    // create has to throw and leave both the content and the folder's listing as they were.
    QVERIFY_THROWS_EXCEPTION(runtime::RuntimeErrorException, countfile::create(countPath()));
    QCOMPARE(content(), before_content);
    QCOMPARE(QDir(m_dir->path())
                 .entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System),
             before);
    entries::release(path());
}

// writeLineAndCommit writes the given text and "\r\n" and nothing else, whatever stood there
// before; the text is written as given, so "3,5" is accepted here although readFirstField refuses
// it.
void TestCountFile::rewrite_exactLineAndNothingElse_data() {
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("after");
    // With empty "before" no file is made, so the rewrite creates the count file.
    QTest::newRow("new file") << QByteArray() << "1" << QByteArray("1\r\n");
    QTest::newRow("longer old content")
        << QByteArray("3\r\n4\r\n5\r\n") << "4" << QByteArray("4\r\n");
    QTest::newRow("fraction") << QByteArray("2,5\r\n") << "3,5" << QByteArray("3,5\r\n");
    QTest::newRow("old content with BOM") << QByteArray("\xEF\xBB\xBF"
                                                        "9")
                                          << "10" << QByteArray("10\r\n");
}

void TestCountFile::rewrite_exactLineAndNothingElse() {
    QFETCH(QByteArray, before);
    QFETCH(QString, text);
    QFETCH(QByteArray, after);
    if (!before.isEmpty())
        QVERIFY(writeBytes(path(), before));
    // The order every rewrite follows: construct on the path, open, then writeLineAndCommit.
    countfile::Rewrite rewrite(countPath());
    rewrite.open();
    rewrite.writeLineAndCommit(text);
    QCOMPARE(readBytes(path()), after);
    // No temporary file is left behind.
    QCOMPARE(QDir(m_dir->path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
             QStringList{"dorvenya.txt"});
}

void TestCountFile::rewrite_keepsPermissions() {
    // fifo support is taken as the sign that the system has POSIX permission bits.
    if (!entries::has("fifo"))
        QSKIP("no POSIX permission bits on this system");
    QVERIFY(writeBytes(path(), "1\r\n"));
    // Owner and group may read and write, others nothing; the replaced file has to come out with
    // these same bits.
    const auto perms = QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::WriteGroup;
    QVERIFY(QFile::setPermissions(path(), perms));
    countfile::Rewrite rewrite(countPath());
    rewrite.open();
    rewrite.writeLineAndCommit("2");
    // Keeps the owner, group and other bits of QFile::Permissions, so Qt's separate user bits do
    // not enter the comparison.
    const auto ownerGroupOther = QFile::Permissions(0x7077);
    QCOMPARE(QFile::permissions(path()) & ownerGroupOther, perms);
}

// A user who keeps the count elsewhere and links it in keeps the link.
void TestCountFile::rewrite_throughSymlink_keepsLink() {
    if (!entries::has("link-file"))
        QSKIP("no symbolic links on this system");
    const QString real = m_dir->filePath("real.txt");
    QVERIFY(writeBytes(real, "7\r\n"));
    // path() becomes a link to real.txt; the rewrite must write through it rather than put a file
    // in the link's place.
    QVERIFY(QFile::link(real, path()));
    countfile::Rewrite rewrite(countPath());
    rewrite.open();
    rewrite.writeLineAndCommit("8");
    QVERIFY(QFileInfo(path()).isSymLink());
    QCOMPARE(readBytes(real), QByteArray("8\r\n"));
}

// A link to a path that is not valid UTF-8 (an old Latin-5 folder name): the
// target is replaced and its folder synced with no error, as for any link.
void TestCountFile::rewrite_throughSymlinkToNonUtf8Path_keepsLink() {
    if (!entries::has("link-undecodable"))
        QSKIP("no symbolic links on this system");
    // The guard releases the entry even when a check below returns early.
    const auto release = qScopeGuard([this] { entries::release(path()); });
    QVERIFY(entries::make("link-undecodable", path(), "7\r\n"));
    // Before the rewrite, the link counts as an existing count file and reads as "7".
    QVERIFY(countfile::exists(countPath()));
    QCOMPARE(countfile::readFirstField(countPath()), QStringLiteral("7"));
    countfile::Rewrite rewrite(countPath());
    rewrite.open();
    // An exception is turned into a test failure that shows its description.
    try {
        rewrite.writeLineAndCommit("8");
    } catch (const runtime::RuntimeErrorException& e) {
        QFAIL(qPrintable(e.error().description));
    }
    QVERIFY(QFileInfo(path()).isSymLink());
    QCOMPARE(readBytes(path()), QByteArray("8\r\n"));
}

// Maps each kind of entry to the error open must raise; a folder, fifo or dangling link is not a
// regular file, and a system-marked file raises the same error as a hidden one.
void TestCountFile::rewrite_open_refuses_data() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("error");
    const struct {
        const char* name;
        const char* kind;
        ErrorNumber error;
    } rows[] = {
        {"folder in place", "folder", ErrorNumber::CountFileNotRegular},
        {"fifo in place", "fifo", ErrorNumber::CountFileNotRegular},
        {"dangling link", "dangling", ErrorNumber::CountFileNotRegular},
        // Checked by the permission bits, so that it holds for root as well.
        {"read-only file", "readonly", ErrorNumber::CountFileReadOnly},
        {"hidden file", "hidden", ErrorNumber::CountFileHidden},
        {"system file", "system", ErrorNumber::CountFileHidden},
        {"missing folder", "nofolder", ErrorNumber::CountFileNotWritable},
    };
    // "nofolder" needs no entry at all, so that row is added on every system.
    for (const auto& row : rows)
        if (QByteArray(row.kind) == "nofolder" || entries::has(row.kind))
            QTest::newRow(row.name) << QString(row.kind) << number(row.error);
}

void TestCountFile::rewrite_open_refuses() {
    QFETCH(QString, kind);
    QFETCH(int, error);
    QString target = path();
    // For "nofolder" the target lies in a folder that does not exist, and path() itself stays
    // empty.
    if (kind == "nofolder")
        target = m_dir->filePath("missing/dorvenya.txt");
    else
        QVERIFY(entries::make(kind, path()));
    const auto content = [this] {
        return QFileInfo(path()).isFile() ? readBytes(path()) : QByteArray();
    };
    const QByteArray before = content();
    countfile::Rewrite rewrite(countfile::pathFromText(target));
    try {
        rewrite.open();
        QFAIL("no error raised");
    } catch (const runtime::RuntimeErrorException& e) {
        QCOMPARE(e.error().number, error);
        QVERIFY2(e.error().description.contains(QDir::toNativeSeparators(target)),
                 qPrintable(e.error().description));
    }
    // A refused open leaves the content as it was.
    QCOMPARE(content(), before);
    // A dangling link has to stay a link, not be replaced by a new file.
    if (kind == "dangling")
        QVERIFY(QFileInfo(path()).isSymLink());
    entries::release(path());
}

void TestCountFile::rewrite_openedButNotCommitted_keepsOldFile() {
    QVERIFY(writeBytes(path(), "5\r\n"));
    {
        // The Rewrite goes out of scope after open without a commit.
        countfile::Rewrite rewrite(countPath());
        rewrite.open();
    }
    // The old content survives, and the listing shows no temporary file left by the abandoned
    // rewrite.
    QCOMPARE(readBytes(path()), QByteArray("5\r\n"));
    QCOMPARE(QDir(m_dir->path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
             QStringList{"dorvenya.txt"});
}

void TestCountFile::rewrite_fileInUse_keepsOldFile() {
    // Only where entries::has reports "in-use" can a file be held so that replacing it fails.
    if (!entries::has("in-use"))
        QSKIP("files are not locked against replacing on this system");
    QVERIFY(entries::make("in-use", path(), "5\r\n"));
    countfile::Rewrite rewrite(countPath());
    rewrite.open();
    try {
        // The commit, not open, is where the held file makes the save fail.
        rewrite.writeLineAndCommit("6");
        QFAIL("no error raised");
    } catch (const runtime::RuntimeErrorException& e) {
        // Held for longer than a save waits: said so, not "access denied".
        QCOMPARE(e.error().number, number(ErrorNumber::CountFileInUse));
        QVERIFY2(e.error().description.contains(QStringLiteral("kullanılıyor")),
                 qPrintable(e.error().description));
    }
    // The entry is released first, since reading the file back may need it no longer held.
    entries::release(path());
    QCOMPARE(readBytes(path()), QByteArray("5\r\n"));
    QCOMPARE(QDir(m_dir->path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
             QStringList{"dorvenya.txt"});
}

// Every mark the message names is one the file has, and its advice takes off
// exactly those: on Windows the attrib letters, and the Properties box only
// for the marks that have one.
void TestCountFile::rewrite_markedFile_namesItsMarks_data() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("error");
    QTest::addColumn<QString>("marks");     // as the message names them
    QTest::addColumn<QString>("letters");   // of attrib, on Windows
    QTest::addColumn<QStringList>("boxes"); // the Properties boxes named, on Windows
    // The read-only row expects CountFileReadOnly; every row of the table below, readonly+hidden
    // included, expects CountFileHidden.
    const int readOnly = number(ErrorNumber::CountFileReadOnly);
    const int hidden = number(ErrorNumber::CountFileHidden);
    QTest::newRow("read-only") << "readonly" << readOnly << "salt okunur"
                               << "-r" << QStringList{"Salt okunur"};
    const struct {
        const char* kind;
        const char* marks;
        const char* letters;
        QStringList boxes;
    } marked[] = {
        {"hidden", "gizli", "-h", {"Gizli"}},
        {"system", "sistem dosyası", "-s", {}},
        {"hidden+system", "gizli ve sistem dosyası", "-h -s", {}},
        {"readonly+hidden", "salt okunur ve gizli", "-r -h", {"Salt okunur", "Gizli"}},
    };
    // Only marks the system can set are tested, so elsewhere this test has fewer rows.
    for (const auto& row : marked)
        if (entries::has(row.kind))
            QTest::newRow(row.kind)
                << QString(row.kind) << hidden << row.marks << row.letters << row.boxes;
}

void TestCountFile::rewrite_markedFile_namesItsMarks() {
    QFETCH(QString, kind);
    QFETCH(int, error);
    QFETCH(QString, marks);
    QFETCH(QString, letters);
    QFETCH(QStringList, boxes);
    QVERIFY(entries::make(kind, path(), "5\r\n"));
    // The guard releases the marked file even when a check returns early.
    const auto release = qScopeGuard([this] { entries::release(path()); });
    countfile::Rewrite rewrite(countPath());
    QString description;
    try {
        rewrite.open();
        QFAIL("no error raised");
    } catch (const runtime::RuntimeErrorException& e) {
        QCOMPARE(e.error().number, error);
        description = e.error().description;
    }
    const QString shown = QDir::toNativeSeparators(path());
    // Open's message has to name the marks exactly as in the row, as in "Sayaç dosyası gizli
    // olarak işaretli" for the hidden row.
    QVERIFY2(description.contains(QStringLiteral("Sayaç dosyası %1 olarak işaretli").arg(marks)),
             qPrintable(description));
    // The same marks, said at the press that finds the count unread.
    const QString unread =
        countfile::markedError(ErrorNumber::CountFileUnreadHidden, countPath()).description;
    QVERIFY2(unread.contains(QStringLiteral("Sayaç dosyası %1 olarak işaretli").arg(marks)),
             qPrintable(unread));
    // Where no hidden mark can be made, the attrib command and the Properties box advice are not
    // checked.
    if (!entries::has("hidden"))
        return; // no attrib, no Properties box
    // Both texts need the attrib command with the row's letters and the quoted native path, and
    // each box has to be quoted exactly when the row lists it; for "system" neither "Salt okunur"
    // nor "Gizli" may appear in quotes.
    for (const QString& text : {description, unread}) {
        QVERIFY2(text.contains(QStringLiteral("attrib %1 \"%2\"").arg(letters, shown)),
                 qPrintable(text));
        for (const QString box : {QStringLiteral("Salt okunur"), QStringLiteral("Gizli")})
            QVERIFY2(text.contains('"' + box + '"') == boxes.contains(box),
                     qPrintable(box + ": " + text));
    }
}

// The new content's file is hidden while it is written, so that a save cut
// off before its move leaves nothing in view (on Windows by its mark, which
// also shows where dot files are not hidden by their name); the count file it
// becomes is a plain one.
void TestCountFile::rewrite_temporaryFile_hiddenUntilInPlace() {
    QVERIFY(writeBytes(path(), "5\r\n"));
    {
        countfile::Rewrite rewrite(countPath());
        rewrite.open();
        // Taken between open and commit, while the temporary file stands beside the count file.
        const QFileInfoList during = QDir(m_dir->path())
                                         .entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot |
                                                        QDir::Hidden | QDir::System);
        // Any entry other than the count file itself has to be hidden, by its name or by its mark.
        for (const QFileInfo& entry : during)
            QVERIFY2(entry.fileName() == QLatin1String("dorvenya.txt") || entry.isHidden(),
                     qPrintable(entry.fileName() + " is in view"));
        rewrite.writeLineAndCommit("6");
    }
    // After the commit the count file is a plain one: not hidden, counted as existing, and reading
    // "6".
    QVERIFY(!QFileInfo(path()).isHidden());
    QVERIFY(countfile::exists(countPath()));
    QCOMPARE(countfile::readFirstField(countPath()), QStringLiteral("6"));
}

// A count file that may be written, in a folder that takes no new file: the
// save rewrites the file itself, leaves nothing else there, and says so.
void TestCountFile::rewrite_folderTakesNoNewFile_rewritesInPlace_data() {
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("throughLink"); // the count file links into that folder
    // Rows cover new text as long as the old, longer, shorter, several lines becoming one, and
    // UTF-16 becoming plain digits; with throughLink the count file is a link into the refusing
    // folder.
    QTest::newRow("as long as before") << QByteArray("41\r\n") << "42" << false;
    QTest::newRow("longer") << QByteArray("99\r\n") << "100" << false;
    // Going from "4444\r\n" to "0\r\n" shows that writing in place also cuts off the old, longer
    // tail.
    QTest::newRow("shorter: the completion") << QByteArray("4444\r\n") << "0" << false;
    QTest::newRow("several lines become one") << QByteArray("3\r\n4\r\n5\r\n") << "4" << false;
    QTest::newRow("UTF-16 becomes plain digits") << QByteArray("\xFF\xFE"
                                                               "9\0"
                                                               "\r\0"
                                                               "\n\0",
                                                               8)
                                                 << "10" << false;
    if (entries::has("link-file"))
        QTest::newRow("through a link into that folder") << QByteArray("7\r\n") << "8" << true;
}

void TestCountFile::rewrite_folderTakesNoNewFile_rewritesInPlace() {
    QFETCH(QByteArray, before);
    QFETCH(QString, text);
    QFETCH(bool, throughLink);
    // Where a folder cannot be made to refuse new files, the test is skipped.
    if (!entries::has("refusing-folder"))
        QSKIP("no folder that refuses new files can be made here");
    const QString folder = m_dir->filePath(QStringLiteral("refusing"));
    const QString file = folder + QStringLiteral("/dorvenya.txt");
    // The file is written, and the link made, while the folder still takes new files; only then is
    // it made to refuse them.
    QVERIFY(QDir().mkpath(folder));
    QVERIFY(writeBytes(file, before));
    if (throughLink)
        QVERIFY(QFile::link(file, path()));
    // The rewrite is given the link when there is one, otherwise the file itself.
    const QString counted = throughLink ? path() : file;
    // Open from before the save: it reads the new count only if the save
    // wrote into this very file rather than putting another in its place.
    QFile original(file);
    QVERIFY(original.open(QIODevice::ReadOnly));
    QVERIFY(entries::make(QStringLiteral("refusing-folder"), folder));
    const auto release = qScopeGuard([folder] { entries::release(folder); });

    countfile::Rewrite rewrite(countfile::pathFromText(counted));
    rewrite.open();
    // open has to choose rewriting in place and give a reason for it.
    QVERIFY(rewrite.inPlace());
    QVERIFY(!rewrite.inPlaceReason().isEmpty());
    // canonicalFilePath resolves links, so the folder is named by its real path, in native
    // separators, for both plain and linked rows.
    QCOMPARE(rewrite.inPlaceFolder(),
             QDir::toNativeSeparators(QFileInfo(folder).canonicalFilePath()));
    rewrite.writeLineAndCommit(text);
    // The texts are ASCII digits, so toLatin1 gives the exact bytes expected before "\r\n".
    QCOMPARE(readBytes(file), text.toLatin1() + "\r\n");
    QCOMPARE(QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden |
                                    QDir::System),
             QStringList{"dorvenya.txt"});
    // Rereading from the handle opened before the save shows the same file was written into.
    QVERIFY(original.seek(0));
    QCOMPARE(original.readAll(), text.toLatin1() + "\r\n");
    if (throughLink)
        QVERIFY(QFileInfo(path()).isSymLink());

    // Said once at start: the folder, and the system's reason.
    const QString notice = countfile::inPlaceNotice(countfile::pathFromText(counted));
    QVERIFY2(notice.contains(rewrite.inPlaceFolder()) && notice.contains(rewrite.inPlaceReason()) &&
                 notice.contains(QStringLiteral("güvenli")),
             qPrintable(notice));
    // Making the notice leaves nothing new in the folder.
    QCOMPARE(QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden |
                                    QDir::System),
             QStringList{"dorvenya.txt"});
    // Where a new file can be made, nothing is said.
    entries::release(folder);
    // Once the folder takes new files again, inPlaceNotice returns an empty string.
    QCOMPARE(countfile::inPlaceNotice(countfile::pathFromText(counted)), QString());
}

// A read-only count file is never rewritten, in place or otherwise.
void TestCountFile::rewrite_folderTakesNoNewFile_readOnlyFileStays() {
    if (!entries::has("refusing-folder"))
        QSKIP("no folder that refuses new files can be made here");
    const QString folder = m_dir->filePath(QStringLiteral("refusing"));
    QVERIFY(QDir().mkpath(folder));
    const QString file = folder + QStringLiteral("/dorvenya.txt");
    // The read-only file is made before the folder is made to refuse new files.
    QVERIFY(entries::make(QStringLiteral("readonly"), file, "41\r\n"));
    QVERIFY(entries::make(QStringLiteral("refusing-folder"), folder));
    const auto release = qScopeGuard([folder] { entries::release(folder); });
    countfile::Rewrite rewrite(countfile::pathFromText(file));
    try {
        // open refuses with CountFileReadOnly even where writing in place would be the only
        // choice.
        rewrite.open();
        QFAIL("no error raised");
    } catch (const runtime::RuntimeErrorException& e) {
        QCOMPARE(e.error().number, number(ErrorNumber::CountFileReadOnly));
    }
    QCOMPARE(readBytes(file), QByteArray("41\r\n"));
    // No in-place notice is given for a file that will not be rewritten.
    QCOMPARE(countfile::inPlaceNotice(countfile::pathFromText(file)), QString());
}

// The exact form of a save's temporary file beside "dorvenya.txt".
const QString leftover = QStringLiteral(".dorvenya.txt.~dorvenya-save-");

void TestCountFile::removeLeftovers_removesOnlyTemporaryFiles_data() {
    // Entries made before, each "kind:name": "o" a file last written ten
    // minutes ago, "f" one written just now, "h" one written half a minute
    // ago, "d" an old folder, "s" an old
    // link to a file "target", "p" an old fifo, "u" an old file of another
    // user, "l" the count file as a link to "other". "{save}" in a name is
    // the name the save itself gives its temporary file now.
    QTest::addColumn<QStringList>("before");
    QTest::addColumn<QStringList>("after");
    QTest::newRow("a killed save's leftover")
        << QStringList{"o:dorvenya.txt", "o:" + leftover + "0a1b2c3d4e5f"}
        << QStringList{"dorvenya.txt"};
    QTest::newRow("several leftovers")
        << QStringList{"o:dorvenya.txt", "o:" + leftover + "zzzzzzzzzzzz",
                       "o:" + leftover + "000000000000"}
        << QStringList{"dorvenya.txt"};
    // Leftovers are removed even where no count file stands yet.
    QTest::newRow("no count file yet")
        << QStringList{"o:" + leftover + "abcdefghijkl"} << QStringList{};
    QTest::newRow("an old leftover of the save's own naming")
        << QStringList{"o:dorvenya.txt", "o:{save}"} << QStringList{"dorvenya.txt"};
    if (entries::has("link-file")) {
        // With the count file as a link to "other", leftovers are removed both beside the link and
        // beside its target.
        QTest::newRow("beside the file a link points to, and beside the link")
            << QStringList{"l:", "o:.other.~dorvenya-save-k9k9k9k9k9k9",
                           "o:" + leftover + "k9k9k9k9k9k9"}
            << QStringList{"dorvenya.txt", "other"};
    }
    // A save that has named its file and not yet renamed it, in this program
    // or (on a shared drive) another user's.
    QTest::newRow("a save in flight")
        << QStringList{"o:dorvenya.txt", "f:{save}"} << QStringList{"dorvenya.txt", "{save}"};
    // A slow save, on a network drive say, may take that long between naming
    // its file and putting it in place.
    QTest::newRow("a leftover half a minute old")
        << QStringList{"o:dorvenya.txt", "h:{save}"} << QStringList{"dorvenya.txt", "{save}"};
    // Other tools' files beside the count file, hidden by a dot or not, are all kept.
    QTest::newRow("editors' and backup tools' files")
        << QStringList{"o:dorvenya.txt",      "o:.dorvenya.txt.swp",  "o:.dorvenya.txt.swo",
                       "o:.dorvenya.txt.bak", "o:.dorvenya.txt.orig", "o:.dorvenya.txt.old",
                       "o:.dorvenya.txt.1",   "o:dorvenya.txt~",      "o:.dorvenya.txt~",
                       "o:dorvenya.txt.bak"}
        << QStringList{".dorvenya.txt.1",    ".dorvenya.txt.bak", ".dorvenya.txt.old",
                       ".dorvenya.txt.orig", ".dorvenya.txt.swo", ".dorvenya.txt.swp",
                       ".dorvenya.txt~",     "dorvenya.txt",      "dorvenya.txt.bak",
                       "dorvenya.txt~"};
    QTest::newRow("names of an earlier form")
        << QStringList{"o:dorvenya.txt", "o:.dorvenya.txt.1x2y3z", "o:.dorvenya.txt.3w5e11264sgsf",
                       "o:.dorvenya.txt.0"}
        << QStringList{".dorvenya.txt.0", ".dorvenya.txt.1x2y3z", ".dorvenya.txt.3w5e11264sgsf",
                       "dorvenya.txt"};
    // Kept: eleven or thirteen characters after the form, upper-case letters, a hyphen, an extra
    // suffix, a missing leading dot, or another file's name; only twelve lower-case letters or
    // digits match.
    QTest::newRow("near misses of the form")
        << QStringList{"o:dorvenya.txt",
                       "o:" + leftover + "0a1b2c3d4e5",
                       "o:" + leftover + "0a1b2c3d4e5f6",
                       "o:" + leftover + "0A1B2C3D4E5F",
                       "o:" + leftover + "0a1b2c3d4e5f.bak",
                       "o:" + leftover.mid(1) + "0a1b2c3d4e5f",
                       "o:.baska.txt.~dorvenya-save-0a1b2c3d4e5f",
                       "o:" + leftover + "0a1b2c3d4e-f"}
        << QStringList{".baska.txt.~dorvenya-save-0a1b2c3d4e5f",
                       leftover + "0A1B2C3D4E5F",
                       leftover + "0a1b2c3d4e-f",
                       leftover + "0a1b2c3d4e5",
                       leftover + "0a1b2c3d4e5f.bak",
                       leftover + "0a1b2c3d4e5f6",
                       "dorvenya.txt",
                       leftover.mid(1) + "0a1b2c3d4e5f"};
    // A folder, a link or a fifo with the form's name is kept; only regular files are removed.
    QTest::newRow("a folder of the form")
        << QStringList{"o:dorvenya.txt", "d:" + leftover + "0a1b2c3d4e5f"}
        << QStringList{"dorvenya.txt", leftover + "0a1b2c3d4e5f"};
    if (entries::has("link-file")) {
        QTest::newRow("a link of the form")
            << QStringList{"o:dorvenya.txt", "o:target", "s:" + leftover + "0a1b2c3d4e5f"}
            << QStringList{"dorvenya.txt", leftover + "0a1b2c3d4e5f", "target"};
    }
    if (entries::has("fifo")) {
        QTest::newRow("a fifo of the form")
            << QStringList{"o:dorvenya.txt", "p:" + leftover + "0a1b2c3d4e5f"}
            << QStringList{"dorvenya.txt", leftover + "0a1b2c3d4e5f"};
    }
    // Another user's leftover stays even when old.
    if (entries::has("other-owner")) {
        QTest::newRow("another user's old file")
            << QStringList{"o:dorvenya.txt", "u:{save}"} << QStringList{"dorvenya.txt", "{save}"};
    }
}

void TestCountFile::removeLeftovers_removesOnlyTemporaryFiles() {
    QFETCH(QStringList, before);
    QFETCH(QStringList, after);
    // The name the save itself would give its temporary file, decoded for use in QString names.
    const QString save = QFile::decodeName(countfile::detail::temporaryName("dorvenya.txt"));
    for (QString& name : after)
        name.replace("{save}", save);
    QDir dir(m_dir->path());
    constexpr int tenMinutes = 600;
    constexpr int halfMinute = 30;
    for (const QString& entry : before) {
        const QChar kind = entry.at(0);
        // Each entry is "kind:name", so the name starts after the colon.
        const QString name = QString(entry.mid(2)).replace("{save}", save);
        const QString at = dir.filePath(name);
        // Regular files of every age or owner first get the same small content.
        if (kind == 'o' || kind == 'f' || kind == 'h' || kind == 'u') {
            QVERIFY(writeBytes(at, "5\r\n"));
        } else if (kind == 'd') {
            QVERIFY(dir.mkdir(name));
        } else if (kind == 's') {
            QVERIFY(QFile::link(dir.filePath("target"), at));
        } else if (kind == 'p') {
            QVERIFY(entries::make("fifo", at));
        } else {
            QVERIFY(entries::make("link-file", path()));
            continue;
        }
        // The file is first written, then handed to another owner.
        if (kind == 'u')
            QVERIFY(entries::make("other-owner", at));
        // "h" files are backdated by half a minute, "f" files not at all, and everything else by
        // ten minutes.
        if (kind == 'h')
            QVERIFY(entries::backdate(at, halfMinute));
        else if (kind != 'f')
            QVERIFY(entries::backdate(at, tenMinutes));
    }
    countfile::removeLeftovers(countPath());
    QStringList left;
    // Walks subfolders too, so anything inside a folder of the form would also appear in the
    // listing.
    QDirIterator it(m_dir->path(),
                    QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        left << dir.relativeFilePath(it.next());
    // The directory walk gives no fixed order, so both lists are sorted before comparing.
    left.sort();
    after.sort();
    QCOMPARE(left, after);
}

// Builds the test's main with no GUI application object; the .moc include is needed because a
// Q_OBJECT class is declared in this file.
QTEST_GUILESS_MAIN(TestCountFile)
#include "tst_countfile.moc"
