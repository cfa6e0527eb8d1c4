#include "prayertexts.h"

#include <QFile>
#include <QStringList>

namespace ui::prayer {

namespace {

// The lines of a data file, as the picture generator splits them.
QStringList readLines(const QString& name) {
    QFile file(QStringLiteral(":/prayer/") + name);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
    while (!lines.isEmpty() && lines.last().trimmed().isEmpty())
        lines.removeLast();
    return lines;
}

// "[x]" marks the letter x as a reading mark, drawn red or bold; what is
// read is the letter.
QString withoutReadingMarks(const QString& line) {
    QString plain;
    plain.reserve(line.size());
    for (qsizetype i = 0; i < line.size(); ++i) {
        if (line[i] == QLatin1Char('[') && i + 2 < line.size() && line[i + 2] == QLatin1Char(']')) {
            plain += line[i + 1];
            i += 2;
        } else {
            plain += line[i];
        }
    }
    return plain;
}

} // namespace

QString basmalaText() {
    return readLines(QStringLiteral("basmala.txt")).join(QLatin1Char('\n'));
}

QString arabicText() {
    return readLines(QStringLiteral("arabic.txt")).join(QLatin1Char('\n'));
}

QString transliterationText() {
    QStringList lines = readLines(QStringLiteral("transliteration.txt"));
    for (QString& line : lines)
        line = withoutReadingMarks(line);
    return lines.join(QLatin1Char('\n'));
}

} // namespace ui::prayer
