// libFuzzer target: the count file's first field as the start-up load reads
// it, and the text conversions a count operation makes of it.
#include "conversion.h"
#include "countfile.h"
#include "runtimeerror.h"

#include <QBuffer>
#include <QLocale>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>

namespace {

void convert(const QString& text, const QLocale& locale) {
    double value = 0;
    try {
        value = runtime::textToNumber(text, locale);
    } catch (const runtime::RuntimeErrorException&) {
        return;
    }
    if (!std::isfinite(value))
        std::abort(); // text to number must never hand out inf or nan
    const QString written = runtime::numberToText(value, locale);
    // What a count operation saves must read back at the next count; only
    // the 15-digit rounding right at the top of the double range may not.
    if (std::fabs(value) < 1e308) {
        try {
            const double back = runtime::textToNumber(written, locale);
            if (std::fabs(back - value) > std::fabs(value) * 1e-14)
                std::abort();
        } catch (const runtime::RuntimeErrorException&) {
            std::abort();
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const QLocale turkish(QLocale::Turkish, QLocale::Turkey);
    static const QLocale english(QLocale::English, QLocale::UnitedStates);
    static const QLocale arabic(QLocale::Arabic, QLocale::Egypt);

    QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    QString field;
    try {
        const counter::countfile::FirstField read =
            counter::countfile::readCount(buffer, QStringLiteral("fuzz"));
        field = read.text;
        // A digit in the field is a digit in the file: "Sil" is never advised for it.
        if (!read.digitsInFile &&
            std::any_of(field.begin(), field.end(), [](QChar c) { return c.isDigit(); }))
            std::abort();
    } catch (const runtime::RuntimeErrorException&) {
    }
    if (field.size() > counter::countfile::maxFieldBytes)
        std::abort();
    for (const QLocale* locale : {&turkish, &english, &arabic}) {
        convert(field, *locale);
        convert(QString::fromUtf8(bytes), *locale);
    }
    return 0;
}
