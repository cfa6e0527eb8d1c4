/*
 * Drives counter::CounterOperations against a count file in a fresh temporary folder and a
 * FakeView, then checks the events the view recorded, the reports it received and the bytes left
 * in the file. Each test builds the operations object from the view, the count path and a locale.
 * It then calls startupLoad, countOperation, reset or closing in the order a user would, and reads
 * the file back with readBytes. Each *_data table supplies the rows its slot fetches, and rows for
 * entry kinds that entries::has reports absent are not added. The completion and question strings
 * are the exact view events for reaching the target and for the reset confirmation.
 */
#include "counteroperations.h"
#include "countfile.h"
#include "countfiles.h"
#include "entries.h"
#include "fakeview.h"
#include "runtimeerror.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <memory>

using runtime::ErrorNumber;

namespace {

using testsupport::readBytes;
using testsupport::writeBytes;

// Turns an ErrorNumber into the int that RuntimeError::number and the report events carry, so
// tables can compare against it; constexpr lets it fill const locals.
constexpr int number(ErrorNumber n) {
    return static_cast<int>(n);
}

// The exact event the view records when a press at 4444 completes the target; countOperation_data
// expects it before "text:0", and the 4445-press test counts how often it occurs.
const QString completion =
    QStringLiteral("completion:Dikkat!|4.444'ü tamamladınız. Allah kabul etsin:)");
// The exact event the view records when reset asks for confirmation; reset_data expects it first
// in every row, whether the answer is yes or no.
const QString question =
    QStringLiteral("question:Dikkat!|Sayıyı sıfırlamak istediğinizden eminmisiniz ?");

} // namespace

// Qt Test runs each private slot as a test and calls init before each one; a slot named X_data
// supplies the rows that slot X fetches with QFETCH.
class TestCounterOperations : public QObject {
    Q_OBJECT

  private slots:
    void init();

    void startupLoad_data();
    void startupLoad();
    void startupLoad_fifoInPlace_doesNotBlock();

    void countOperation_data();
    void countOperation();
    void countOperation_refusal_fieldsInPlace_data();
    void countOperation_refusal_fieldsInPlace();
    void countOperation_fileEditedMeanwhile_isOverwritten();
    void countOperation_fileNotToReplace_data();
    void countOperation_fileNotToReplace();
    void countOperation_severalLines_leavesOneLine();

    void firstPress_afterStart_data();
    void firstPress_afterStart();
    void resetWhileUnread_fileStillReadFirst_data();
    void resetWhileUnread_fileStillReadFirst();
    void closing_data();
    void closing();

    void reset_data();
    void reset();
    void reset_thenProgramEnds_nextStartShowsOldCount();
    void reset_repairsEmptyCount();

    void firstStart_countsFromZero();
    void presses4445FromZero_oneCompletion();

  private:
    // Recreated by init for every test function and row, so each starts with an empty folder;
    // replacing or destroying the QTemporaryDir removes its folder.
    QScopedPointer<QTemporaryDir> m_dir;
    // The count file as a text path; every test except the 4445-press one and the fields-in-place
    // one uses this name in the fresh folder.
    QString path() const { return m_dir->filePath(QStringLiteral("dorvenya.txt")); }
    // The same path turned by countfile::pathFromText into the std::filesystem::path that the
    // CounterOperations constructor takes.
    std::filesystem::path countPath() const { return counter::countfile::pathFromText(path()); }
};

void TestCounterOperations::init() {
    m_dir.reset(new QTemporaryDir);
    // A folder that could not be made fails the test here, rather than later as a confusing file
    // error.
    QVERIFY(m_dir->isValid());
}

// Part of the reading table as the program sees it: what the count text shows
// after the start-up load; never a message.
void TestCounterOperations::startupLoad_data() {
    // kind is handed to entries::make, except "missing", which leaves the path empty.
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("expectedText");
    // The bytes readBytes returns after the load; across the rows, the load writes a file only
    // where none existed and otherwise leaves the bytes as they were.
    QTest::addColumn<QByteArray>("fileAfter");

    // The only row where the load writes: the box shows 0 and the new file holds 0 with a CR LF
    // line end.
    QTest::newRow("missing file: created holding 0")
        << "missing" << QByteArray() << "0" << QByteArray("0\r\n");
    QTest::newRow("123") << "file" << QByteArray("123\r\n") << "123" << QByteArray("123\r\n");
    // A count with no line end is still read, and the file keeps its bytes without one being
    // added.
    QTest::newRow("42 without line end") << "file" << QByteArray("42") << "42" << QByteArray("42");
    QTest::newRow("leading blanks")
        << "file" << QByteArray("  7\r\n") << "7" << QByteArray("  7\r\n");
    // One number to a person: not read, the box stays empty, the file as it is.
    QTest::newRow("comma and a digit")
        << "file" << QByteArray("12,5\r\n") << "" << QByteArray("12,5\r\n");
    // Set against the previous row: a comma followed by a letter shows the part before the comma,
    // 12, while a comma followed by a digit shows nothing.
    QTest::newRow("comma and a letter")
        << "file" << QByteArray("12,a\r\n") << "12" << QByteArray("12,a\r\n");
    // Only the first line is shown; the second stays in the file until a press rewrites it.
    QTest::newRow("several lines")
        << "file" << QByteArray("3\r\n4\r\n") << "3" << QByteArray("3\r\n4\r\n");
    // An empty file, one of blanks and one of a bare line end all show an empty box and, unlike a
    // missing file, are not refilled with 0.
    QTest::newRow("empty file") << "file" << QByteArray() << "" << QByteArray();
    QTest::newRow("blanks only") << "file" << QByteArray("   ") << "" << QByteArray("   ");
    QTest::newRow("line end only") << "file" << QByteArray("\r\n") << "" << QByteArray("\r\n");
    // Text that is no number is still shown as read; the refusal comes at the first press, as
    // firstPress_afterStart checks.
    QTest::newRow("abc") << "file" << QByteArray("abc\r\n") << "abc" << QByteArray("abc\r\n");
    // A first line of 1024 × 1024 bytes is not shown at all, and the file is kept whole.
    QTest::newRow("megabyte first line")
        << "file" << QByteArray(1024 * 1024, '9') << "" << QByteArray(1024 * 1024, '9');
    // Invalid UTF-8 does not stop the load: the box still gets text, and the file's bytes stay as
    // they were.
    QTest::newRow("invalid UTF-8") << "file"
                                   << QByteArray("\xC3\x28"
                                                 "5\r\n")
                                   << QString::fromUtf8("\xEF\xBF\xBD(5")
                                   << QByteArray("\xC3\x28"
                                                 "5\r\n");
    // A leading byte order mark is not part of the shown count.
    QTest::newRow("byte order mark of a Windows editor") << "file"
                                                         << QByteArray("\xEF\xBB\xBF"
                                                                       "250\r\n")
                                                         << "250"
                                                         << QByteArray("\xEF\xBB\xBF"
                                                                       "250\r\n");
    // Built with an explicit length of 12 because the literal holds zero bytes, at which the
    // char-pointer constructor alone would stop.
    const QByteArray utf16("\xFF\xFE"
                           "2\0"
                           "5\0"
                           "0\0"
                           "\r\0"
                           "\n\0",
                           12);
    QTest::newRow("UTF-16 of a Windows editor") << "file" << utf16 << "250" << utf16;
    // A folder or a dangling link at the count path is neither read nor replaced;
    // testsupport::unreadable is the value readBytes is compared with for such entries.
    QTest::newRow("folder named dorvenya.txt")
        << "folder" << QByteArray() << "" << testsupport::unreadable;
    // entries::has gates rows on the entry kinds this system can make, so a platform without them
    // runs fewer rows.
    if (entries::has("dangling"))
        QTest::newRow("dangling link: not replaced")
            << "dangling" << QByteArray() << "" << testsupport::unreadable;
    // Not a count file, and never replaced by a new one.
    for (const char* kind : {"hidden", "system"})
        if (entries::has(kind))
            QTest::newRow(qPrintable(QStringLiteral("%1 file holding 1250: left alone").arg(kind)))
                << kind << QByteArray("1250\r\n") << "" << QByteArray("1250\r\n");
}

void TestCounterOperations::startupLoad() {
    QFETCH(QString, kind);
    QFETCH(QByteArray, content);
    QFETCH(QString, expectedText);
    QFETCH(QByteArray, fileAfter);

    // "missing" is the one kind that must leave the path empty, so that the load takes its
    // create-with-0 path.
    if (kind != "missing")
        QVERIFY(entries::make(kind, path(), content));

    FakeView view;
    // Preset to a value no row expects, so a load that skipped setting the text would fail the
    // comparison below.
    view.text = QStringLiteral("before");
    counter::CounterOperations ops(view, countPath(), QLocale(QLocale::Turkish, QLocale::Turkey));
    ops.startupLoad();

    // Exactly one event, the text, must be recorded: a start-up load reports nothing, even for an
    // entry it cannot read.
    QCOMPARE(view.events, (QStringList{"text:" + expectedText}));
    QCOMPARE(readBytes(path()), fileAfter);
    // The bytes alone cannot show whether the entry was replaced, so the folder and link rows also
    // check that the entry kept its type.
    if (kind == "folder")
        QVERIFY(QFileInfo(path()).isDir());
    if (kind == "dangling")
        QVERIFY(QFileInfo(path()).isSymLink());
    // Called after every check; later tests read a held or marked file only after releasing it.
    entries::release(path());
}

// A FIFO at the count path must not make the load wait for a writer, or the test would hang. The
// box stays empty, nothing is reported, and the FIFO is still there, neither a regular file nor a
// folder.
void TestCounterOperations::startupLoad_fifoInPlace_doesNotBlock() {
    // Skipped where entries::has finds no fifo kind.
    if (!entries::has("fifo"))
        QSKIP("no fifos on this system");
    QVERIFY(entries::make("fifo", path()));
    FakeView view;
    counter::CounterOperations ops(view, countPath(), QLocale(QLocale::Turkish, QLocale::Turkey));
    ops.startupLoad();
    QCOMPARE(view.text, QString());
    QVERIFY(view.reports.isEmpty());
    const QFileInfo info(path());
    QVERIFY(info.exists() && !info.isFile() && !info.isDir());
}

void TestCounterOperations::countOperation_data() {
    // Each row starts from a file holding 41 and the given box text; on a refusal the file keeps
    // those bytes, which old holds.
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("before");
    QTest::addColumn<QStringList>("events");
    QTest::addColumn<QByteArray>("fileAfter");

    const QByteArray old = "41\r\n"; // the last saved count, kept on failure
    QTest::newRow("0 to 1") << "tr_TR"
                            << "0" << QStringList{"text:1"} << QByteArray("1\r\n");
    QTest::newRow("4443 to 4444 without a message")
        << "tr_TR"
        << "4443" << QStringList{"text:4444"} << QByteArray("4444\r\n");
    // The target is reached by pressing at 4444: the view first gets the completion event, then
    // box and file go back to 0 rather than to 4445.
    QTest::newRow("4444 completes, then 0")
        << "tr_TR"
        << "4444" << QStringList{completion, "text:0"} << QByteArray("0\r\n");
    // The completion text is the same under en_US, so the message does not follow the number
    // locale.
    QTest::newRow("4444 completes, English")
        << "en_US"
        << "4444" << QStringList{completion, "text:0"} << QByteArray("0\r\n");
    // A count already above 4444 passes the target without a message; only 4444 itself triggers
    // it.
    QTest::newRow("above the target counts on")
        << "tr_TR"
        << "4445" << QStringList{"text:4446"} << QByteArray("4446\r\n");
    // A count is a whole number: a fraction is refused, never counted on.
    const QStringList notWhole{"report:" + QString::number(number(ErrorNumber::NotWholeNumber))};
    // 4443,5 is refused, so no rounding can carry it up to or past the target.
    QTest::newRow("just below the target: fraction") << "tr_TR"
                                                     << "4443,5" << notWhole << old;
    QTest::newRow("fraction, Turkish") << "tr_TR"
                                       << "2,5" << notWhole << old;
    QTest::newRow("fraction, English") << "en_US"
                                       << "2.5" << notWhole << old;
    // Under en_US the point is the decimal separator, so 1.250 is 1.25 and refused, while under
    // tr_TR the same text is read as 1250 further down.
    QTest::newRow("1.250 under English: one and a quarter") << "en_US"
                                                            << "1.250" << notWhole << old;
    QTest::newRow("4.443 under English") << "en_US"
                                         << "4.443" << notWhole << old;
    // Whole in value, but no count is written so: most likely 2000.
    QTest::newRow("2.000 under English") << "en_US"
                                         << "2.000" << notWhole << old;
    // A zero fraction still counts as a fraction: 4444,0 is refused rather than taken as 4444.
    QTest::newRow("4444,0 under Turkish") << "tr_TR"
                                          << "4444,0" << notWhole << old;
    // Read as whole numbers by the settings: they stay as read.
    QTest::newRow("1.250 under Turkish is 1250")
        << "tr_TR"
        << "1.250" << QStringList{"text:1251"} << QByteArray("1251\r\n");
    QTest::newRow("1,250 under English is 1250")
        << "en_US"
        << "1,250" << QStringList{"text:1251"} << QByteArray("1251\r\n");
    // Negative counts go up by one like any other; -1 becomes 0 without a completion.
    QTest::newRow("negative") << "tr_TR"
                              << "-3" << QStringList{"text:-2"} << QByteArray("-2\r\n");
    QTest::newRow("negative one to zero") << "tr_TR"
                                          << "-1" << QStringList{"text:0"} << QByteArray("0\r\n");
    // Blanks around the text are dropped before reading, and the file gets the bare 10.
    QTest::newRow("blanks around a hand edit")
        << "tr_TR"
        << " 9 " << QStringList{"text:10"} << QByteArray("10\r\n");
    // The file is written without group separators: 1234568, not a grouped form.
    QTest::newRow("large: no grouping")
        << "tr_TR"
        << "1234567" << QStringList{"text:1234568"} << QByteArray("1234568\r\n");
    // 1E+5 reads as 100000, and the next count is written in plain digits, 100001.
    QTest::newRow("exponent form, written back plain")
        << "tr_TR"
        << "1E+5" << QStringList{"text:100001"} << QByteArray("100001\r\n");
    // One more must still be written exactly: 15 digits at most.
    QTest::newRow("the largest count counts on")
        << "tr_TR"
        << "999999999999998" << QStringList{"text:999999999999999"}
        << QByteArray("999999999999999\r\n");
    // Covers each value whose next count cannot be written in 15 digits: 999999999999999 + 1 =
    // 10^15 needs 16, and so does all text beyond it.
    const QStringList tooLarge{"report:" + QString::number(number(ErrorNumber::CountTooLarge))};
    QTest::newRow("one more would need 16 digits") << "tr_TR"
                                                   << "999999999999999" << tooLarge << old;
    QTest::newRow("1E+15: one more could not be written") << "tr_TR"
                                                          << "1E+15" << tooLarge << old;
    QTest::newRow("20 digits") << "en_US"
                               << "99999999999999999999" << tooLarge << old;
    // The limit holds for magnitude: a 20-digit negative is refused the same way.
    QTest::newRow("far below zero") << "tr_TR"
                                    << "-99999999999999999999" << tooLarge << old;
    // Empty text and non-numeric text each have their own error number, separate from a fraction.
    QTest::newRow("empty: report, nothing changes")
        << "tr_TR"
        << "" << QStringList{"report:" + QString::number(number(ErrorNumber::EmptyNumberText))}
        << old;
    QTest::newRow("abc: report, nothing changes")
        << "tr_TR"
        << "abc" << QStringList{"report:" + QString::number(number(ErrorNumber::NotANumber))}
        << old;
    // Under tr_TR a point followed by a single digit is no group separator, so 2.5 is not a number
    // at all rather than a fraction.
    QTest::newRow("point under Turkish: report")
        << "tr_TR"
        << "2.5" << QStringList{"report:" + QString::number(number(ErrorNumber::NotANumber))}
        << old;
    // 1e400 overflows a double and is reported as too large, not as no number.
    QTest::newRow("beyond a double") << "en_US"
                                     << "1e400" << tooLarge << old;
    // 400 nines are likewise too large, not unreadable.
    QTest::newRow("400 digits") << "tr_TR" << QString(400, QLatin1Char('9')) << tooLarge << old;
}

void TestCounterOperations::countOperation() {
    QFETCH(QString, locale);
    QFETCH(QString, before);
    QFETCH(QStringList, events);
    QFETCH(QByteArray, fileAfter);

    // Every row starts from 41 on disk, so a refused press can be seen to leave the file alone. No
    // startupLoad runs; the press reads the box text the row sets.
    QVERIFY(writeBytes(path(), "41\r\n"));
    FakeView view;
    view.text = before;
    // The QLocale is built from the row's name, tr_TR or en_US, so the separators used in reading
    // follow it.
    counter::CounterOperations ops(view, countPath(), QLocale(locale));
    ops.countOperation();

    // The whole event list is compared, so an extra text event or report fails the row.
    QCOMPARE(view.events, events);
    QCOMPARE(readBytes(path()), fileAfter);
    // Every report must carry a description; the errors about the count's value are also checked
    // for their advice.
    for (const runtime::RuntimeError& e : view.reports) {
        QVERIFY(!e.description.isEmpty());
        if (e.number == number(ErrorNumber::NotWholeNumber) ||
            e.number == number(ErrorNumber::CountTooLarge)) {
            // Says which file to mend and how; a reset would lose the count.
            QVERIFY2(e.description.contains(QDir::toNativeSeparators(path())) &&
                         !e.description.contains(QStringLiteral("\"Sil\"")),
                     qPrintable(e.description));
        }
        // "yalnızca rakamlarla" is the phrase every not-whole-number description must hold;
        // firstPress_afterStart checks the same words.
        if (e.number == number(ErrorNumber::NotWholeNumber))
            QVERIFY2(e.description.contains(QStringLiteral("yalnızca rakamlarla")),
                     qPrintable(e.description));
    }
    // A refused press must leave the box as the user left it, so the rejected value can still be
    // seen.
    if (!view.reports.isEmpty())
        QCOMPARE(view.text, before);
}

// A refused count's message quotes the count where it names the count and
// names the file where it says which file to mend, whatever the two hold.
void TestCounterOperations::countOperation_refusal_fieldsInPlace_data() {
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("error");
    // Two fraction rows, one per locale, share this error; the other two rows each expect a
    // different error.
    const int notWhole = number(ErrorNumber::NotWholeNumber);
    QTest::newRow("fraction, Turkish") << "tr_TR"
                                       << "2,5" << notWhole;
    QTest::newRow("fraction, English") << "en_US"
                                       << "1.250" << notWhole;
    QTest::newRow("too large") << "tr_TR"
                               << "99999999999999999999" << number(ErrorNumber::CountTooLarge);
    // 12abc begins with digits yet is no number; its description must still quote the text exactly
    // once.
    QTest::newRow("no number, digits in it") << "tr_TR"
                                             << "12abc" << number(ErrorNumber::NotANumber);
}

void TestCounterOperations::countOperation_refusal_fieldsInPlace() {
    QFETCH(QString, locale);
    QFETCH(QString, text);
    QFETCH(int, error);
    // A folder whose name looks like the message's own fields.
    const QString folder = m_dir->filePath(QStringLiteral("sayı %2 %1"));
    QVERIFY(QDir().mkpath(folder));
    // The count file sits inside that folder, so its native path, which the description must name,
    // contains the placeholders.
    const QString file = folder + QStringLiteral("/dorvenya.txt");
    QVERIFY(writeBytes(file, "41\r\n"));
    FakeView view;
    view.text = text;
    counter::CounterOperations ops(view, counter::countfile::pathFromText(file), QLocale(locale));
    ops.countOperation();
    QCOMPARE(view.reports.size(), 1);
    QCOMPARE(view.reports.first().number, error);
    const QString description = view.reports.first().description;
    // The description must open with the box text, quoted in this phrase.
    const QString count = QStringLiteral("Sayı kutusundaki \"%1\" ").arg(text);
    const QString mend = QStringLiteral("Programı kapatıp %1 dosyasındaki sayıyı")
                             .arg(QDir::toNativeSeparators(file));
    QVERIFY2(description.startsWith(count), qPrintable(description));
    // The advice that names the file must come after the quoted count, not inside it.
    QVERIFY2(description.indexOf(mend) > count.size(), qPrintable(description));
    // The path and the text each appear exactly once, so neither was substituted into the other's
    // place.
    QCOMPARE(description.count(QDir::toNativeSeparators(file)), 1);
    QCOMPARE(description.count(text), 1);
    // The refusal leaves the file's 41 untouched.
    QCOMPARE(readBytes(file), QByteArray("41\r\n"));
}

// A count on disk changed after the start does not win: the press counts on from the box, 10 to
// 11, and writes a single line over the 500 and the extra line.
void TestCounterOperations::countOperation_fileEditedMeanwhile_isOverwritten() {
    QVERIFY(writeBytes(path(), "10\r\n"));
    FakeView view;
    counter::CounterOperations ops(view, countPath(), QLocale(QLocale::Turkish));
    ops.startupLoad();
    QVERIFY(writeBytes(path(), "500\r\nnot shown\r\n"));
    ops.countOperation();
    QCOMPARE(view.text, QStringLiteral("11"));
    QCOMPARE(readBytes(path()), QByteArray("11\r\n"));
}

// The load shows 3 from the first line; the press writes 4 alone, dropping the lines holding 4 and
// 5 that followed.
void TestCounterOperations::countOperation_severalLines_leavesOneLine() {
    QVERIFY(writeBytes(path(), "3\r\n4\r\n5\r\n"));
    FakeView view;
    counter::CounterOperations ops(view, countPath(), QLocale(QLocale::Turkish));
    ops.startupLoad();
    ops.countOperation();
    QCOMPARE(readBytes(path()), QByteArray("4\r\n"));
}

// Refused when the file is opened, before the count text changes.
void TestCounterOperations::countOperation_fileNotToReplace_data() {
    // These entries are refused at the press with a report, and neither box nor file changes.
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("error");
    // Each kind has its own error number, so the report can say why the file cannot be replaced.
    QTest::newRow("read-only") << "readonly" << number(ErrorNumber::CountFileReadOnly);
    QTest::newRow("folder") << "folder" << number(ErrorNumber::CountFileNotRegular);
    for (const char* kind : {"hidden", "system"})
        if (entries::has(kind))
            QTest::newRow(kind) << QString(kind) << number(ErrorNumber::CountFileHidden);
}

void TestCounterOperations::countOperation_fileNotToReplace() {
    QFETCH(QString, kind);
    QFETCH(int, error);
    // The file holds the same count the box shows, so a press that went ahead would write 1251 and
    // fail the byte comparison below.
    QVERIFY(entries::make(kind, path(), "1250\r\n"));
    // The comparison uses what readBytes returns after entries::make, not the content passed in.
    const QByteArray before = readBytes(path());
    FakeView view;
    view.text = QStringLiteral("1250");
    counter::CounterOperations ops(view, countPath(), QLocale(QLocale::Turkish, QLocale::Turkey));
    ops.countOperation();
    // A single event: the report, with no text change before or after it.
    QCOMPARE(view.events, QStringList{"report:" + QString::number(error)});
    QCOMPARE(view.text, QStringLiteral("1250"));
    QCOMPARE(readBytes(path()), before);
    entries::release(path());
}

// What the box shows after a start and what the first press says, and what
// the file holds once the user has done what each message says. A count the
// start could not read is read at the press, never written over; only a file
// that was read and holds no digit gets the advice to reset. The contents are
// what a user's editor may write.
void TestCounterOperations::firstPress_afterStart_data() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("shown");  // in the box after the start
    QTest::addColumn<int>("error");      // of the first press; 0: none
    QTest::addColumn<QString>("says");   // words the report must hold
    QTest::addColumn<QString>("follow"); // what the message asks the user to do
    QTest::addColumn<QByteArray>("fileAfter");

    // The error numbers the rows use; 0 in the error column means the first press succeeds.
    const int inUse = number(ErrorNumber::CountFileUnreadInUse);
    const int hidden = number(ErrorNumber::CountFileUnreadHidden);
    const int notWhole = number(ErrorNumber::NotWholeNumber);
    const int notPlain = number(ErrorNumber::CountFileUnreadNotPlainDigits);
    const int tooLarge = number(ErrorNumber::CountTooLarge);
    // Each row whose file ends up holding 2000 lands here after the last press.
    const QByteArray counted = "2001\r\n";
    // A plain 2000 needs nothing from the user: the first press gives 2001 directly.
    QTest::newRow("2000") << "file" << QByteArray("2000\r\n") << "tr_TR"
                          << "2000" << 0 << ""
                          << "" << counted;
    // A file held elsewhere: the box stays empty, the press reports the file in use, and once it
    // is released a press reads 2000 and writes 2001.
    if (entries::has("in-use"))
        QTest::newRow("held past the wait, then let go")
            << "in-use" << QByteArray("2000\r\n") << "tr_TR"
            << "" << inUse << "başka bir program tarafından kullanılıyor"
            << "let go" << counted;
    for (const char* kind : {"hidden", "system"})
        if (entries::has(kind))
            QTest::newRow(kind) << kind << QByteArray("2000\r\n") << "tr_TR"
                                << "" << hidden << "olarak işaretli"
                                << "let go" << counted;
    // The file was read: what it holds is no count, and a reset mends it.
    QTest::newRow("text not a count") << "file" << QByteArray("abc\r\n") << "tr_TR"
                                      << "abc" << number(ErrorNumber::NotANumber) << "\"Sil\""
                                      << "reset" << QByteArray("1\r\n");
    // An empty file and one of blanks give the same empty-text error and, holding no digit, the
    // advice to reset; the reset and then a press write 1.
    QTest::newRow("empty file") << "file" << QByteArray() << "tr_TR"
                                << "" << number(ErrorNumber::EmptyNumberText) << "\"Sil\""
                                << "reset" << QByteArray("1\r\n");
    QTest::newRow("blanks only") << "file" << QByteArray("   \r\n") << "tr_TR"
                                 << "" << number(ErrorNumber::EmptyNumberText) << "\"Sil\""
                                 << "reset" << QByteArray("1\r\n");
    // The user writes plain digits while the program is closed, and starts it again.
    QTest::newRow("1.250 under English") << "file" << QByteArray("1.250\r\n") << "en_US"
                                         << "1.250" << notWhole << "yalnızca rakamlarla"
                                         << "write 2000" << counted;
    // 2.000 under en_US is refused like 1.250 although its value is whole; writing plain 2000 and
    // restarting lets the press count on.
    QTest::newRow("2.000 under English") << "file" << QByteArray("2.000\r\n") << "en_US"
                                         << "2.000" << notWhole << "yalnızca rakamlarla"
                                         << "write 2000" << counted;
    // Under tr_TR the point groups thousands, so 1.250 shows as written and counts on to 1251
    // without an error.
    QTest::newRow("1.250 under Turkish is 1250") << "file" << QByteArray("1.250\r\n") << "tr_TR"
                                                 << "1.250" << 0 << ""
                                                 << "" << QByteArray("1251\r\n");
    QTest::newRow("2.000 under Turkish is 2000") << "file" << QByteArray("2.000\r\n") << "tr_TR"
                                                 << "2.000" << 0 << ""
                                                 << "" << counted;
    // Editors' encodings and line ends: read as the number they hold.
    QTest::newRow("UTF-8 with a mark") << "file"
                                       << QByteArray("\xEF\xBB\xBF"
                                                     "2000\r\n")
                                       << "tr_TR"
                                       << "2000" << 0 << ""
                                       << "" << counted;
    // Length 14 is given because the literal holds zero bytes.
    QTest::newRow("UTF-16 LE with a mark") << "file"
                                           << QByteArray("\xFF\xFE"
                                                         "2\0"
                                                         "0\0"
                                                         "0\0"
                                                         "0\0"
                                                         "\r\0"
                                                         "\n\0",
                                                         14)
                                           << "tr_TR"
                                           << "2000" << 0 << ""
                                           << "" << counted;
    // Big-endian order puts each zero byte before its character; this row runs under en_US, and
    // the encoding is read the same.
    QTest::newRow("UTF-16 BE with a mark") << "file"
                                           << QByteArray("\xFE\xFF"
                                                         "\0"
                                                         "2\0"
                                                         "0\0"
                                                         "0\0"
                                                         "0\0"
                                                         "\r\0"
                                                         "\n",
                                                         14)
                                           << "en_US"
                                           << "2000" << 0 << ""
                                           << "" << counted;
    // A lone CR ends the line as well as CR LF does.
    QTest::newRow("CR only") << "file" << QByteArray("2000\r") << "tr_TR"
                             << "2000" << 0 << ""
                             << "" << counted;
    // The leading blank and tab are gone from the shown text but the two trailing blanks stay; the
    // press still reads 2000.
    QTest::newRow("blanks around") << "file" << QByteArray(" \t2000  \r\n") << "tr_TR"
                                   << "2000  " << 0 << ""
                                   << "" << counted;
    // A comma and a digit: one number to a person, never its first part. Not
    // read; the user writes plain digits and presses again.
    for (const char* locale : {"tr_TR", "en_US"}) {
        // Four rows, 2,5 and 1,250 under each locale. Such a file is not read, so the box is empty
        // and the error quotes the field. Writing 2000 and pressing again is enough, because the
        // press reads the file again.
        for (const char* content : {"2,5", "1,250"}) {
            QTest::addRow("%s under %s", content, locale)
                << "file" << QByteArray(content) + "\r\n"
                << QString(locale) << "" << notPlain << QStringLiteral("\"%1\"").arg(content)
                << "write 2000, press" << counted;
        }
    }
    // A line of 70,000 digits gets its own field-too-long error and leaves the box empty; the user
    // rewrites the file and presses.
    QTest::newRow("a 70,000-digit line")
        << "file" << QByteArray(70000, '7') + "\r\n"
        << "tr_TR"
        << "" << number(ErrorNumber::CountFileFieldTooLong) << "uzun"
        << "write 2000, press" << counted;
    // Shown as read, then refused at the press for needing more than 15 digits.
    QTest::newRow("20 digits") << "file" << QByteArray("99999999999999999999\r\n") << "tr_TR"
                               << "99999999999999999999" << tooLarge << "15 basamak"
                               << "write 2000" << counted;
    QTest::newRow("beyond a double") << "file" << QByteArray("1e400\r\n") << "en_US"
                                     << "1e400" << tooLarge << "büyük"
                                     << "write 2000" << counted;
    // Digits stand in the file, but no count in its first field.
    QTest::newRow("an empty first line, the count below")
        << "file" << QByteArray("\r\n2000\r\n") << "tr_TR"
        << "" << number(ErrorNumber::EmptyNumberText) << "ilk satır"
        << "write 2000" << counted;
    // Digits followed by a word show as read; since a digit stands in the file, the report gives
    // no reset advice.
    QTest::newRow("digits among letters")
        << "file" << QByteArray("2000 adet\r\n") << "tr_TR"
        << "2000 adet" << number(ErrorNumber::NotANumber) << "yalnızca rakamlarla"
        << "write 2000" << counted;
}

void TestCounterOperations::firstPress_afterStart() {
    QFETCH(QString, kind);
    QFETCH(QByteArray, content);
    QFETCH(QString, locale);
    QFETCH(QString, shown);
    QFETCH(int, error);
    QFETCH(QString, says);
    QFETCH(QString, follow);
    QFETCH(QByteArray, fileAfter);

    // Every row makes its entry with entries::make, plain files included.
    QVERIFY(entries::make(kind, path(), content));
    // Released on each exit, a failed QCOMPARE included, so the entry does not outlive the row.
    const auto release = qScopeGuard([this] { entries::release(path()); });
    FakeView view;
    // Held by unique_ptr so the "write" follow-ups can destroy it and build another, as a program
    // restart would.
    auto ops = std::make_unique<counter::CounterOperations>(view, countPath(), QLocale(locale));
    ops->startupLoad();
    // The text the start leaves in the box, checked before any press.
    QCOMPARE(view.text, shown);
    ops->countOperation();
    if (error == 0) {
        // On failure the first report's description is printed; value(0) gives a default error
        // when the list is empty.
        QVERIFY2(view.reports.isEmpty(), qPrintable(view.reports.value(0).description));
    } else {
        QCOMPARE(view.reports.size(), 1);
        const runtime::RuntimeError report = view.reports.first();
        QCOMPARE(report.number, error);
        QVERIFY2(report.description.contains(says), qPrintable(report.description));
        // Names the file to mend; advises no reset where a digit stands in it.
        QVERIFY2(report.description.contains(QDir::toNativeSeparators(path())),
                 qPrintable(report.description));
        // True when any ASCII digit stands anywhere in the content; the reset advice "Sil" must
        // then be absent, since a reset would discard that count.
        const bool digits = std::any_of(content.begin(), content.end(),
                                        [](char c) { return c >= '0' && c <= '9'; });
        if (digits)
            QVERIFY2(!report.description.contains(QStringLiteral("Sil")),
                     qPrintable(report.description));
        // Released before reading back; the failed press must have changed neither the file's
        // bytes nor the box.
        entries::release(path());
        QCOMPARE(readBytes(path()), content);
        QCOMPARE(view.text, shown);
    }

    // The follow-up the message asks for, after which the user must reach fileAfter with no
    // further report.
    if (follow == "let go") {
        // The entry was released above, so this press reads the file and counts on.
        ops->countOperation();
    } else if (follow == "reset") {
        // Answers the reset confirmation yes, so the box becomes 0 and the next press writes 1.
        view.answerYes = true;
        ops->reset();
        ops->countOperation();
    } else if (follow == "write 2000, press") {
        // The press reads the file again: no need to start anew.
        QVERIFY(writeBytes(path(), "2000\r\n"));
        ops->countOperation();
    } else if (follow.startsWith("write ")) {
        // Destroying the operations object plays the closed program, so the user can edit the
        // file.
        ops.reset(); // the program closed
        // follow.mid(6) strips "write " and leaves the number to write, here 2000.
        QVERIFY(writeBytes(path(), follow.mid(6).toLatin1() + "\r\n"));
        // A new object over the same view acts as the restart; its startupLoad reads the rewritten
        // file.
        ops = std::make_unique<counter::CounterOperations>(view, countPath(), QLocale(locale));
        ops->startupLoad();
        ops->countOperation();
    }
    // Still only the first press's report: no follow-up may add another.
    QCOMPARE(view.reports.size(), error == 0 ? 0 : 1);
    QCOMPARE(readBytes(path()), fileAfter);
    // The box must match the file's count, which is fileAfter without its CR LF.
    QCOMPARE(view.text, QString::fromLatin1(fileAfter).trimmed());
}

// The box is empty because the file could not be read; a reset answered Yes
// there does not make the next press write over the file's count.
void TestCounterOperations::resetWhileUnread_fileStillReadFirst_data() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("error");
    if (entries::has("in-use"))
        QTest::newRow("held") << "in-use" << number(ErrorNumber::CountFileUnreadInUse);
    for (const char* kind : {"hidden", "system"})
        if (entries::has(kind))
            QTest::newRow(kind) << kind << number(ErrorNumber::CountFileUnreadHidden);
    // A placeholder row keeps the table from being empty where neither kind exists; the slot skips
    // it by its empty kind.
    if (!entries::has("in-use") && !entries::has("hidden"))
        QTest::newRow("no such file kind here") << "" << 0;
}

void TestCounterOperations::resetWhileUnread_fileStillReadFirst() {
    QFETCH(QString, kind);
    QFETCH(int, error);
    if (kind.isEmpty())
        QSKIP("no file on this system that the test's own user cannot read for a while; "
              "counter_failures runs it as another user");
    QVERIFY(entries::make(kind, path(), "2000\r\n"));
    const auto release = qScopeGuard([this] { entries::release(path()); });
    FakeView view;
    counter::CounterOperations ops(view, countPath(), QLocale(QLocale::Turkish, QLocale::Turkey));
    ops.startupLoad();
    // The unreadable file leaves the box empty at start.
    QCOMPARE(view.text, QString());
    // The reset sets the box to 0 without touching the file.
    ops.reset();
    QCOMPARE(view.text, QStringLiteral("0"));
    // The press still tries the file first and reports it unreadable, rather than writing 1 over
    // its 2000.
    ops.countOperation();
    QCOMPARE(view.reports.size(), 1);
    QCOMPARE(view.reports.first().number, error);
    entries::release(path());
    // After the reset and the refused press, the file still holds 2000.
    QCOMPARE(readBytes(path()), QByteArray("2000\r\n"));
    // Once released, the press reads 2000 from the file and writes 2001, ignoring the 0 the reset
    // left in the box.
    ops.countOperation();
    QCOMPARE(view.text, QStringLiteral("2001"));
    QCOMPARE(readBytes(path()), QByteArray("2001\r\n"));
}

// A press showed 42 but its save failed; the window is closing.
void TestCounterOperations::closing_data() {
    QTest::addColumn<bool>("saveFails");  // the press's save
    QTest::addColumn<bool>("stillFails"); // the close's save too
    QTest::addColumn<bool>("resetFirst"); // "Sil", "Evet" after the failed save
    QTest::addColumn<bool>("answerStay"); // the close question, where asked
    QTest::addColumn<bool>("asked");
    QTest::addColumn<bool>("closes");
    QTest::addColumn<QByteArray>("fileAfter");

    // Columns in order: saveFails, stillFails, resetFirst, answerStay, asked, closes, fileAfter.
    QTest::newRow("saved: closes unasked")
        << false << false << false << false << false << true << QByteArray("42\r\n");
    // The press's save failed, but the entry was released before the close, so closing saves 42
    // and asks nothing.
    QTest::newRow("cause gone by the close: saved, closes unasked")
        << true << false << false << false << false << true << QByteArray("42\r\n");
    // answerStay true is the "Evet" answer: closing returns false and the file keeps 41 until a
    // later close.
    QTest::newRow("still failing: asked, Evet keeps the window")
        << true << true << false << true << true << false << QByteArray("41\r\n");
    QTest::newRow("still failing: asked, Hayır closes without the count")
        << true << true << false << false << true << true << QByteArray("41\r\n");
    // A reset is saved by the next press, not at close.
    QTest::newRow("reset after the failed save: closes unasked")
        << true << true << true << false << false << true << QByteArray("41\r\n");
}

void TestCounterOperations::closing() {
    QFETCH(bool, saveFails);
    QFETCH(bool, stillFails);
    QFETCH(bool, resetFirst);
    QFETCH(bool, answerStay);
    QFETCH(bool, asked);
    QFETCH(bool, closes);
    QFETCH(QByteArray, fileAfter);

    // With 41 on disk, the load shows it, so the press makes 42.
    QVERIFY(writeBytes(path(), "41\r\n"));
    const auto release = qScopeGuard([this] { entries::release(path()); });
    FakeView view;
    // answerCloseYes is the answer the view gives to the close question.
    view.answerCloseYes = answerStay;
    counter::CounterOperations ops(view, countPath(), QLocale(QLocale::Turkish, QLocale::Turkey));
    ops.startupLoad();
    if (saveFails)
        QVERIFY(entries::failSaves(path()));
    ops.countOperation();
    // The box shows 42 even when the save failed; the failure adds one report.
    QCOMPARE(view.text, QStringLiteral("42"));
    QCOMPARE(view.reports.size(), saveFails ? 1 : 0);
    // A reset after the failed save leaves 0 in the box, so the close asks nothing and leaves 41
    // on disk.
    if (resetFirst)
        ops.reset();
    if (!stillFails)
        entries::release(path());
    // Cleared so that only the close's own events are searched for the question.
    view.events.clear();

    // closing returns whether the window may close.
    QCOMPARE(ops.closing(), closes);
    // filter keeps the events that hold "close question:"; one is expected where asked, none
    // otherwise.
    const QStringList questions = view.events.filter(QStringLiteral("close question:"));
    QCOMPARE(questions.size(), asked ? 1 : 0);
    if (asked) {
        // The count at stake, what the file holds, why and where, and what
        // each answer does: all of the close, nothing of a next press.
        const QString question = questions.first();
        QVERIFY2(
            question.startsWith(QStringLiteral("close question:Dikkat!|Ekrandaki 42 sayısı")) &&
                question.contains(QStringLiteral("dosyada 41 duruyor")) &&
                question.contains(QDir::toNativeSeparators(path())) &&
                question.contains(QStringLiteral("\"Evet\": program açık kalır")) &&
                question.contains(QStringLiteral(
                    "\"Hayır\": program sayıyı kaydetmeden kapanır; dosyada 41 kalır")) &&
                !question.contains(QStringLiteral("basış")),
            qPrintable(question));
    }
    // Released before reading, so the bytes can be read whatever failure the row set up.
    entries::release(path());
    QCOMPARE(readBytes(path()), fileAfter);
    if (!closes) {
        // Kept open: once the cause is gone, the next close saves the count.
        QVERIFY(ops.closing());
        QCOMPARE(readBytes(path()), QByteArray("42\r\n"));
    }
}

void TestCounterOperations::reset_data() {
    QTest::addColumn<QString>("before");
    QTest::addColumn<bool>("yes");
    QTest::addColumn<QStringList>("events");
    // Yes gives the question and then text:0; no gives only the question and keeps 37 in the box.
    QTest::newRow("yes") << "37" << true << QStringList{question, "text:0"};
    QTest::newRow("no") << "37" << false << QStringList{question};
    // The reset asks and then clears whatever the box holds, an empty text or a non-number
    // included.
    QTest::newRow("yes on an empty count") << "" << true << QStringList{question, "text:0"};
    QTest::newRow("yes on no number") << "abc" << true << QStringList{question, "text:0"};
}

// The reset never touches the file.
void TestCounterOperations::reset() {
    QFETCH(QString, before);
    QFETCH(bool, yes);
    QFETCH(QStringList, events);
    // The file holds 37, so the final comparison shows the reset wrote nothing, whatever the
    // answer.
    QVERIFY(writeBytes(path(), "37\r\n"));
    FakeView view;
    view.text = before;
    view.answerYes = yes;
    counter::CounterOperations ops(view, countPath(), QLocale(QLocale::Turkish));
    ops.reset();
    QCOMPARE(view.events, events);
    QCOMPARE(view.text, yes ? QStringLiteral("0") : before);
    QCOMPARE(readBytes(path()), QByteArray("37\r\n"));
}

// A reset changes only the box: if the program ends before another press, the next start reads the
// 42 the press saved, not 0.
void TestCounterOperations::reset_thenProgramEnds_nextStartShowsOldCount() {
    QVERIFY(writeBytes(path(), "41\r\n"));
    {
        FakeView view;
        counter::CounterOperations ops(view, countPath(), QLocale(QLocale::Turkish));
        ops.startupLoad();
        ops.countOperation();
        ops.reset();
        QCOMPARE(view.text, QStringLiteral("0"));
    }
    // A new view and object play the next start.
    FakeView next;
    counter::CounterOperations ops(next, countPath(), QLocale(QLocale::Turkish));
    ops.startupLoad();
    QCOMPARE(next.text, QStringLiteral("42"));
}

// An empty file shows an empty box and the press is refused with one report; after a reset the
// next press writes 1, so a reset mends a file that holds no count.
void TestCounterOperations::reset_repairsEmptyCount() {
    QVERIFY(writeBytes(path(), ""));
    FakeView view;
    counter::CounterOperations ops(view, countPath(), QLocale(QLocale::Turkish));
    ops.startupLoad();
    QCOMPARE(view.text, QString());
    ops.countOperation();
    QCOMPARE(view.reports.size(), 1);
    ops.reset();
    ops.countOperation();
    QCOMPARE(view.text, QStringLiteral("1"));
    QCOMPARE(readBytes(path()), QByteArray("1\r\n"));
}

// No file at all: the load creates it holding 0, and the first press writes 1.
void TestCounterOperations::firstStart_countsFromZero() {
    FakeView view;
    counter::CounterOperations ops(view, countPath(), QLocale(QLocale::Turkish));
    ops.startupLoad();
    QCOMPARE(view.text, QStringLiteral("0"));
    QCOMPARE(readBytes(path()), QByteArray("0\r\n"));
    ops.countOperation();
    QCOMPARE(view.text, QStringLiteral("1"));
    QCOMPARE(readBytes(path()), QByteArray("1\r\n"));
}

// From 0, press 4444 shows 4444 and press 4445 completes the target, exactly once, ending back at
// 0.
void TestCounterOperations::presses4445FromZero_oneCompletion() {
    // Every press syncs the file; a memory file system keeps that cheap.
    QScopedPointer<QTemporaryDir> fast;
    // /dev/shm is used only where it exists and is writable; otherwise the test's own temporary
    // folder holds the file.
    if (QFileInfo(QStringLiteral("/dev/shm")).isWritable())
        fast.reset(new QTemporaryDir(QStringLiteral("/dev/shm/dorvenya-test-XXXXXX")));
    // fast is null or invalid when /dev/shm was not usable, and then m_dir's folder is used.
    const QString file =
        (fast && fast->isValid() ? fast->path() : m_dir->path()) + QStringLiteral("/dorvenya.txt");

    FakeView view;
    counter::CounterOperations ops(view, counter::countfile::pathFromText(file),
                                   QLocale(QLocale::Turkish));
    ops.startupLoad();
    QCOMPARE(view.text, QStringLiteral("0"));
    QElapsedTimer timer;
    timer.start();
    int completions = 0;
    // Press n shows n up to 4444; press 4445 turns 4444 into the completion and 0.
    for (int press = 1; press <= 4445; ++press) {
        ops.countOperation();
        // The last event may be text:4444 only after press 4444.
        if (view.events.last() == "text:4444")
            QCOMPARE(press, 4444);
        // The completion sits just before text:0, so it is found one place from the end, and only
        // press 4445 may produce it.
        if (view.events.size() >= 2 && view.events.at(view.events.size() - 2) == completion) {
            ++completions;
            QCOMPARE(press, 4445);
        }
    }
    // The elapsed time is printed for information, not checked.
    qInfo("4445 presses took %lld ms on %s", timer.elapsed(), qPrintable(file));
    // Exactly one completion and no report, with box and file both back at 0.
    QCOMPARE(completions, 1);
    QVERIFY(view.reports.isEmpty());
    QCOMPARE(view.text, QStringLiteral("0"));
    QCOMPARE(readBytes(file), QByteArray("0\r\n"));
}

// Runs the tests without a GUI application; the moc include supplies the Q_OBJECT code for the
// class defined in this file.
QTEST_GUILESS_MAIN(TestCounterOperations)
#include "tst_counteroperations.moc"
