#include "conversion.h"

#include "runtimeerror.h"

#include <cmath>

namespace runtime {

double textToNumber(const QString& text, const QLocale& locale) {
    if (text.trimmed().isEmpty())
        throw RuntimeErrorException(makeError(ErrorNumber::EmptyNumberText));
    bool ok = false;
    const double value = locale.toDouble(text, &ok);
    if (!ok) {
        // Qt gives ok == false with an infinite value when the text is a
        // number beyond the range of a double.
        if (std::isinf(value))
            throw RuntimeErrorException(makeError(ErrorNumber::Overflow));
        throw RuntimeErrorException(makeError(ErrorNumber::NotANumber, text));
    }
    // Qt also reads "inf" and "nan"; no count is written that way.
    if (!std::isfinite(value))
        throw RuntimeErrorException(makeError(ErrorNumber::NotANumber, text));
    return value;
}

QString numberToText(double value, const QLocale& locale) {
    if (value == 0.0)
        return integerToText(0); // also for -0: a count never shows "-0"
    // 'G' keeps 15 significant digits, drops trailing zeros and switches to
    // an exponent below 1E-4 and from 1E+15 on. The C locale gives ASCII
    // digits and sign without grouping; some locales' own digits and signs
    // (Arabic, Persian) do not read back. Only the decimal separator is the
    // user's.
    QString text = QLocale::c().toString(value, 'G', 15);
    text.replace(QLatin1Char('.'), locale.decimalPoint());
    return text;
}

QString integerToText(int value) {
    return QString::number(value);
}

double checkedAdd(double a, double b) {
    const double sum = a + b;
    if (!std::isfinite(sum))
        throw RuntimeErrorException(makeError(ErrorNumber::Overflow));
    return sum;
}

} // namespace runtime
