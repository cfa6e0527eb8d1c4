/*
 * Tests for the runtime conversions between count text and numbers under named locales, and for
 * the error texts built when a conversion fails. Each `_data` slot fills a table of rows, and the
 * slot of the same name fetches one row per run and checks one case. Rows that expect a failure
 * compare error numbers: `thrownNumber` runs the call, catches the runtime exception and returns
 * its number, so a thrown error becomes a plain int to compare. The test class keeps no state
 * between rows.
 */
#include "conversion.h"
#include "runtimeerror.h"

#include <QTest>

#include <limits>

using runtime::ErrorNumber;

namespace {

// The error number thrown by f, or 0 when it did not throw.
template <typename F> int thrownNumber(F&& f) {
    // Only `RuntimeErrorException` is caught. Any other exception leaves this function and fails
    // the row. A call that returns normally yields 0.
    try {
        f();
    } catch (const runtime::RuntimeErrorException& e) {
        return e.error().number;
    }
    return 0;
}

// Turns the enum into an int, so it fits the int columns and compares directly with
// `e.error().number`.
constexpr int number(ErrorNumber n) {
    return static_cast<int>(n);
}

} // namespace

class TestConversion : public QObject {
    Q_OBJECT

  private slots:
    void textToNumber_data();
    void textToNumber();
    void textToNumber_rejects_data();
    void textToNumber_rejects();
    void numberToText_data();
    void numberToText();
    void numberToText_roundTrip_data();
    void numberToText_roundTrip();
    void checkedAdd_data();
    void checkedAdd();
    void errorReport_showsNumberAndDescription();
    void errorDescription_keepsPercentInPath();
    void errorDescription_longCountText_isShortened_data();
    void errorDescription_longCountText_isShortened();
    void errorDescriptions_filledAndDistinct();
    void countRefused_resetAdvisedOnlyWithoutDigits_data();
    void countRefused_resetAdvisedOnlyWithoutDigits();
};

// The decimal separator follows the locale. The other locale's separator is read as digit
// grouping: "4.444" under tr_TR and "4,444" under en_US both give 4444.
void TestConversion::textToNumber_data() {
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("text");
    QTest::addColumn<double>("expected");

    QTest::newRow("zero") << "tr_TR"
                          << "0" << 0.0;
    QTest::newRow("whole") << "tr_TR"
                           << "123" << 123.0;
    QTest::newRow("target") << "en_US"
                            << "4444" << 4444.0;
    QTest::newRow("blanks around") << "tr_TR"
                                   << "  7 " << 7.0;
    QTest::newRow("negative") << "tr_TR"
                              << "-3" << -3.0;
    QTest::newRow("plus sign") << "en_US"
                               << "+3" << 3.0;
    QTest::newRow("decimal comma, Turkish") << "tr_TR"
                                            << "2,5" << 2.5;
    QTest::newRow("decimal point, English") << "en_US"
                                            << "2.5" << 2.5;
    // "1E+15" is the form `numberToText` writes for 1e15 (see its rows), so reading must accept
    // its own output.
    QTest::newRow("exponent as written back") << "tr_TR"
                                              << "1E+15" << 1e15;
    QTest::newRow("fraction with exponent, Turkish") << "tr_TR"
                                                     << "1,5E+20" << 1.5e20;
    // A hand edit in the Turkish way of writing the target completes too.
    QTest::newRow("grouped target, Turkish") << "tr_TR"
                                             << "4.444" << 4444.0;
    QTest::newRow("grouped target, English") << "en_US"
                                             << "4,444" << 4444.0;
}

void TestConversion::textToNumber() {
    QFETCH(QString, locale);
    QFETCH(QString, text);
    QFETCH(double, expected);
    QCOMPARE(runtime::textToNumber(text, QLocale(locale)), expected);
}

// Empty and all-blank text give `EmptyNumberText`, a separate error from `NotANumber`. Under
// tr_TR, "2.5" is rejected, while "4.444" is accepted above as grouping.
void TestConversion::textToNumber_rejects_data() {
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("error");

    QTest::newRow("empty") << "tr_TR"
                           << "" << number(ErrorNumber::EmptyNumberText);
    QTest::newRow("blanks") << "en_US"
                            << "   " << number(ErrorNumber::EmptyNumberText);
    QTest::newRow("letters") << "tr_TR"
                             << "abc" << number(ErrorNumber::NotANumber);
    QTest::newRow("number then letters") << "tr_TR"
                                         << "12abc" << number(ErrorNumber::NotANumber);
    QTest::newRow("decimal point, Turkish") << "tr_TR"
                                            << "2.5" << number(ErrorNumber::NotANumber);
    QTest::newRow("decimal comma, English") << "en_US"
                                            << "2,5" << number(ErrorNumber::NotANumber);
    QTest::newRow("infinity word") << "en_US"
                                   << "inf" << number(ErrorNumber::NotANumber);
    QTest::newRow("nan word") << "tr_TR"
                              << "nan" << number(ErrorNumber::NotANumber);
    // U+FFFD before a digit must not be skipped, or the text would read as 9.
    QTest::newRow("replacement character") << "tr_TR"
                                           << QString::fromUtf8("\xEF\xBF\xBD"
                                                                "9")
                                           << number(ErrorNumber::NotANumber);
    // The explicit size of 3 keeps the NUL inside the string. Without it, `fromUtf8` would stop at
    // the NUL and the row would test just "1".
    QTest::newRow("embedded NUL") << "tr_TR"
                                  << QString::fromUtf8("1\0"
                                                       "2",
                                                       3)
                                  << number(ErrorNumber::NotANumber);
    // 1e400 is past the largest double, about 1.8e308. It must give `Overflow`, not `NotANumber`
    // and not infinity.
    QTest::newRow("beyond a double") << "en_US"
                                     << "1e400" << number(ErrorNumber::Overflow);
}

void TestConversion::textToNumber_rejects() {
    QFETCH(QString, locale);
    QFETCH(QString, text);
    QFETCH(int, error);
    QCOMPARE(thrownNumber([&] { runtime::textToNumber(text, QLocale(locale)); }), error);
}

// Numbers are written with no grouping and at most 15 significant digits. Exponent form starts at
// 1E+15 and below 0.0001, and the exponent has at least two digits ("1E-05"). Negative zero is
// written "0".
void TestConversion::numberToText_data() {
    QTest::addColumn<QString>("locale");
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("expected");

    QTest::newRow("zero") << "tr_TR" << 0.0 << "0";
    QTest::newRow("negative zero") << "tr_TR" << -0.0 << "0";
    QTest::newRow("target, Turkish: no grouping") << "tr_TR" << 4444.0 << "4444";
    QTest::newRow("target, English: no grouping") << "en_US" << 4444.0 << "4444";
    QTest::newRow("million") << "tr_TR" << 1234567.0 << "1234567";
    QTest::newRow("negative") << "en_US" << -12.0 << "-12";
    QTest::newRow("fraction, Turkish") << "tr_TR" << 3.5 << "3,5";
    QTest::newRow("fraction, English") << "en_US" << 3.5 << "3.5";
    QTest::newRow("negative fraction") << "tr_TR" << -2.5 << "-2,5";
    QTest::newRow("15 significant digits") << "en_US" << 1.0 / 3.0 << "0.333333333333333";
    QTest::newRow("largest plain") << "tr_TR" << 999999999999999.0 << "999999999999999";
    // 999999999999999 has 15 nines and is still plain. One more, 1e15, switches to exponent form.
    QTest::newRow("exponent from 1E+15") << "tr_TR" << 1e15 << "1E+15";
    // 123456789012345678 rounded to 15 significant digits is 1.23456789012346, written with the
    // Turkish decimal comma.
    QTest::newRow("large, Turkish") << "tr_TR" << 123456789012345678.0 << "1,23456789012346E+17";
    QTest::newRow("small plain") << "en_US" << 0.0001 << "0.0001";
    QTest::newRow("small exponent") << "en_US" << 0.00001 << "1E-05";
    // ar_EG keeps ASCII digits and the ASCII minus, but uses the locale's own decimal separator in
    // place of a comma.
    QTest::newRow("Arabic: plain digits") << "ar_EG" << 4444.0 << "4444";
    QTest::newRow("Arabic: own decimal separator") << "ar_EG" << -2.5
                                                   << QString::fromUtf8("-2\xD9\xAB"
                                                                        "5");
    // The minus written is the ASCII hyphen-minus under sv_SE as well.
    QTest::newRow("Swedish: ASCII minus") << "sv_SE" << -2.5 << "-2,5";
}

void TestConversion::numberToText() {
    QFETCH(QString, locale);
    QFETCH(double, value);
    QFETCH(QString, expected);
    QCOMPARE(runtime::numberToText(value, QLocale(locale)), expected);
}

// Six locales times nine values make 54 rows, named like "tr_TR 4444". Every value has few
// significant digits, so writing at most 15 of them loses nothing.
void TestConversion::numberToText_roundTrip_data() {
    QTest::addColumn<QString>("locale");
    QTest::addColumn<double>("value");
    // Arabic and Persian have digits, separators and minus signs of their own.
    for (const char* locale : {"tr_TR", "en_US", "de_DE", "sv_SE", "ar_EG", "fa_IR"}) {
        for (double value : {1.0, 4444.0, 12345678.0, 3.5, -2.5, -0.25, 1e20, -1.5e20, 2.5e-7}) {
            QTest::addRow("%s %g", locale, value) << QString::fromLatin1(locale) << value;
        }
    }
}

// What a count operation writes must read back the same at the next start.
void TestConversion::numberToText_roundTrip() {
    QFETCH(QString, locale);
    QFETCH(double, value);
    const QLocale l(locale);
    // `textToNumber` must read back whatever `numberToText` wrote in the same locale, including
    // the exponent forms written for 1e20 and 2.5e-7.
    QCOMPARE(runtime::textToNumber(runtime::numberToText(value, l), l), value);
}

// Any infinite or NaN result or input counts as `Overflow`.
void TestConversion::checkedAdd_data() {
    QTest::addColumn<double>("a");
    QTest::addColumn<double>("b");
    QTest::addColumn<bool>("fails");
    const double max = std::numeric_limits<double>::max();
    QTest::newRow("ordinary") << 4443.0 << 1.0 << false;
    // Adding 1 to the largest double rounds back to the largest double, so the sum stays finite
    // and nothing is thrown.
    QTest::newRow("largest plus one stays finite") << max << 1.0 << false;
    // The largest double plus itself is infinite, so `checkedAdd` must throw `Overflow`.
    QTest::newRow("overflow") << max << max << true;
    QTest::newRow("infinite input") << std::numeric_limits<double>::infinity() << 1.0 << true;
    QTest::newRow("nan input") << std::numeric_limits<double>::quiet_NaN() << 1.0 << true;
}

void TestConversion::checkedAdd() {
    QFETCH(double, a);
    QFETCH(double, b);
    QFETCH(bool, fails);
    if (fails) {
        QCOMPARE(thrownNumber([&] { runtime::checkedAdd(a, b); }), number(ErrorNumber::Overflow));
    } else {
        // On success the result is the plain IEEE sum.
        QCOMPARE(runtime::checkedAdd(a, b), a + b);
    }
}

// The report text carries both the error number and the description, and the description carries
// the path passed to `makeError`.
void TestConversion::errorReport_showsNumberAndDescription() {
    const runtime::RuntimeError error =
        runtime::makeError(ErrorNumber::CountFileReadOnly, "/home/a/dorvenya.txt");
    const QString text = runtime::errorReportText(error);
    QVERIFY2(text.contains(QString::number(error.number)), qPrintable(text));
    QVERIFY2(text.contains(error.description), qPrintable(text));
    QVERIFY(error.description.contains("/home/a/dorvenya.txt"));
    QVERIFY(!runtime::errorReportTitle().isEmpty());
}

// A path or a system reason holding "%1" must not take in the other one.
void TestConversion::errorDescription_keepsPercentInPath() {
    // The path contains "%1%2" and the reason follows it. Each argument must appear verbatim: if
    // one were substituted into the other's placeholder, the path check or the reason check would
    // fail.
    const runtime::RuntimeError error = runtime::makeError(
        ErrorNumber::CountFileWriteFailed, "/home/%1%2/dorvenya.txt", "diskte yer kalmadı");
    QVERIFY2(error.description.contains("/home/%1%2/dorvenya.txt"), qPrintable(error.description));
    QVERIFY2(error.description.contains("diskte yer kalmadı"), qPrintable(error.description));
    const QString report =
        runtime::errorReportText(runtime::makeError(ErrorNumber::NotANumber, "%1"));
    // The report shows the offending text inside double quotes, even when that text is "%1".
    QVERIFY2(report.contains("\"%1\""), qPrintable(report));
}

// A count text of up to 40 characters is quoted whole. From 41 characters on, only the first 40
// appear, followed by U+2026 (horizontal ellipsis). The same applies to `NotWholeNumber`.
void TestConversion::errorDescription_longCountText_isShortened_data() {
    QTest::addColumn<int>("error");
    QTest::addColumn<int>("length");     // of the count text
    QTest::addColumn<QString>("quoted"); // as the description quotes it
    const QString forty(40, QLatin1Char('x'));
    const QString whole = QLatin1Char('"') + forty + QLatin1Char('"');
    const QString cut = QLatin1Char('"') + forty + QChar(0x2026) + QLatin1Char('"');
    const int notANumber = number(ErrorNumber::NotANumber);
    const int notWhole = number(ErrorNumber::NotWholeNumber);
    QTest::newRow("40 characters: whole") << notANumber << 40 << whole;
    QTest::newRow("41 characters: cut") << notANumber << 41 << cut;
    QTest::newRow("70000 characters: cut") << notANumber << 70000 << cut;
    QTest::newRow("40 characters, not whole: whole") << notWhole << 40 << whole;
    QTest::newRow("41 characters, not whole: cut") << notWhole << 41 << cut;
}

// A hand-edited count file can hold a very long field: the message quotes
// its start, and says so with an ellipsis only where something was left out.
void TestConversion::errorDescription_longCountText_isShortened() {
    QFETCH(int, error);
    QFETCH(int, length);
    QFETCH(QString, quoted);
    const QString path = QStringLiteral("/home/a/dorvenya.txt");
    const QString report = runtime::errorReportText(
        runtime::makeError(ErrorNumber(error), QString(length, QLatin1Char('x')), path));
    // At most 40 characters of it and the ellipsis.
    const QString withoutText =
        runtime::errorReportText(runtime::makeError(ErrorNumber(error), QString(), path));
    // The bound is measured against the same report with empty text. For example, 70000 x's may
    // lengthen the report by at most 41 characters: 40 quoted ones plus the ellipsis.
    QVERIFY2(report.size() <= withoutText.size() + 41, qPrintable(QString::number(report.size())));
    QVERIFY2(report.contains(quoted), qPrintable(report));
    // Cutting the count text must not cut the file name after it.
    QVERIFY2(report.contains(QStringLiteral("dorvenya.txt")), qPrintable(report));
}

// Each error number listed gets a non-empty description with no '%' left over once "x" and "y" are
// filled in. The two sets must have 21 members, one per entry, so no two errors share a number or
// a description.
void TestConversion::errorDescriptions_filledAndDistinct() {
    const ErrorNumber all[] = {
        ErrorNumber::EmptyNumberText,
        ErrorNumber::NotANumber,
        ErrorNumber::Overflow,
        ErrorNumber::CountFileEmpty,
        ErrorNumber::CountFileFieldTooLong,
        ErrorNumber::CountFileNotReadable,
        ErrorNumber::CountFileNotRegular,
        ErrorNumber::CountFileReadOnly,
        ErrorNumber::CountFileNotWritable,
        ErrorNumber::CountFileWriteFailed,
        ErrorNumber::CountFileFolderSyncFailed,
        ErrorNumber::CountFileHidden,
        ErrorNumber::CountFileInUse,
        ErrorNumber::OutOfMemory,
        ErrorNumber::NotWholeNumber,
        ErrorNumber::CountFileUnreadInUse,
        ErrorNumber::CountFileUnreadHidden,
        ErrorNumber::CountFileUnreadNoPermission,
        ErrorNumber::CountFileNotCreated,
        ErrorNumber::CountFileUnreadNotPlainDigits,
        ErrorNumber::CountTooLarge,
    };
    QSet<int> numbers;
    QSet<QString> descriptions;
    for (ErrorNumber n : all) {
        const runtime::RuntimeError e = runtime::makeError(n, "x", "y");
        QVERIFY2(!e.description.isEmpty(), qPrintable(QString::number(e.number)));
        QVERIFY2(!e.description.contains(QLatin1Char('%')), qPrintable(e.description));
        numbers.insert(e.number);
        descriptions.insert(e.description);
    }
    QCOMPARE(numbers.size(), int(std::size(all)));
    QCOMPARE(descriptions.size(), int(std::size(all)));
}

// A count text that is no count: the message names the file to mend, and
// advises "Sil" only where no digit stands in the text nor in the file.
void TestConversion::countRefused_resetAdvisedOnlyWithoutDigits_data() {
    QTest::addColumn<int>("error");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("digitsInFile");
    QTest::addColumn<bool>("reset");
    const int empty = number(ErrorNumber::EmptyNumberText);
    const int notANumber = number(ErrorNumber::NotANumber);
    // "Sil" is advised only when neither the refused text nor the rest of the file has a digit. A
    // digit further on in the file withdraws the advice.
    QTest::newRow("empty, no digit in the file") << empty << "" << false << true;
    QTest::newRow("empty, a digit further on in the file") << empty << "" << true << false;
    QTest::newRow("letters") << notANumber << "abc" << false << true;
    QTest::newRow("letters, a digit further on in the file")
        << notANumber << "abc" << true << false;
    // Digits among letters suggest a count to mend, so no reset is advised.
    QTest::newRow("digits among letters") << notANumber << "2000 adet" << false << false;
    // Arabic-Indic digits count as digits too.
    QTest::newRow("Arabic-Indic digits")
        << notANumber << QString::fromUtf8("\xD9\xA1\xD9\xA2x") << false << false;
    // A fraction and a too-large count both contain digits, so neither ever advises a reset.
    QTest::newRow("a fraction") << number(ErrorNumber::NotWholeNumber) << "2,5" << false << false;
    QTest::newRow("too large") << number(ErrorNumber::CountTooLarge) << "99999999999999999999"
                               << false << false;
}

void TestConversion::countRefused_resetAdvisedOnlyWithoutDigits() {
    QFETCH(int, error);
    QFETCH(QString, text);
    QFETCH(bool, digitsInFile);
    QFETCH(bool, reset);
    // The path holds a non-ASCII letter, which must appear unchanged in the description.
    const QString path = QStringLiteral("/home/ayşe/dorvenya.txt");
    const runtime::RuntimeError e =
        runtime::countRefused(ErrorNumber(error), text, path, digitsInFile);
    QCOMPARE(e.number, error);
    QVERIFY2(e.description.contains(path), qPrintable(e.description));
    // The quoted "Sil" appears exactly when a reset is expected. Otherwise the description must
    // ask for the file to be mended, matching either of the two phrases.
    QVERIFY2(e.description.contains(QStringLiteral("\"Sil\"")) == reset, qPrintable(e.description));
    if (!reset)
        QVERIFY2(e.description.contains(QStringLiteral("yalnızca rakamlarla")) ||
                     e.description.contains(QStringLiteral("düzeltin")),
                 qPrintable(e.description));
}

// No application object is made; the conversions and `QLocale` are used here without one.
QTEST_APPLESS_MAIN(TestConversion)
#include "tst_conversion.moc"
