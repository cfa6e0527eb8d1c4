#pragma once

#include <QLocale>
#include <QString>

namespace runtime {

// Text to number under the given regional settings. Leading and trailing
// blanks are ignored. Throws RuntimeErrorException for an empty text and for
// a text that is no number (or one too large for a double).
double textToNumber(const QString& text, const QLocale& locale);

// Number to text under the given regional settings: a whole number as plain
// digits without grouping, up to 15 significant digits, the locale's decimal
// separator for a fraction, an exponent only for very large or small values.
QString numberToText(double value, const QLocale& locale);

// A whole number as plain digits ("0" for 0); the same in every locale.
QString integerToText(int value);

// The arithmetic check of an addition: throws RuntimeErrorException when the
// sum is infinite or not a number.
double checkedAdd(double a, double b);

} // namespace runtime
