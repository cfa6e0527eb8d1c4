#include "pathbreaks.h"

#include <QRegularExpression>
#include <QTextBoundaryFinder>

namespace ui {

namespace {

// The first two take no room: one forbids a line break where it stands, the
// other allows one. A line of text breaks at a blank whatever stands beside
// it: inside a path a blank is one that does not break.
constexpr QChar wordJoiner(0x2060);
constexpr QChar zeroWidthSpace(0x200B);
constexpr QChar noBreakSpace(0x00A0);

} // namespace

QString withPathBreaks(const QString& text) {
    // A drive and its separator at the start of a word: "C:\".
    static const QRegularExpression drive(QStringLiteral("(?<![\\p{L}\\p{N}])[A-Za-z]:[\\\\/]"));
    QString marked;
    qsizetype done = 0;
    for (;;) {
        const QRegularExpressionMatch found = drive.match(text, done);
        if (!found.hasMatch())
            break;
        const qsizetype start = found.capturedStart();
        const QChar separator = text.at(start + 2);
        // Folder names may hold blanks: the path runs to the last separator
        // on its line, then to the end of the name that follows.
        qsizetype lineEnd = text.indexOf(QLatin1Char('\n'), start);
        if (lineEnd < 0)
            lineEnd = text.size();
        qsizetype end = text.lastIndexOf(separator, lineEnd - 1) + 1;
        while (end < lineEnd && !text.at(end).isSpace())
            ++end;

        marked += QStringView(text).mid(done, start - done);
        const QString path = text.mid(start, end - start).replace(QLatin1Char(' '), noBreakSpace);
        QTextBoundaryFinder breaks(QTextBoundaryFinder::Line, path);
        for (qsizetype i = 0; i < path.size(); ++i) {
            // The drive stays with the first name; later, a line may end
            // after a separator only.
            const bool afterLaterSeparator = i > 3 && path.at(i - 1) == separator;
            if (i > 0 && !afterLaterSeparator) {
                breaks.setPosition(i);
                if (breaks.isAtBoundary())
                    marked += wordJoiner;
            }
            marked += path.at(i);
            if (i > 2 && path.at(i) == separator)
                marked += zeroWidthSpace;
        }
        done = end;
    }
    marked += QStringView(text).mid(done);
    return marked;
}

bool hasPathBreaks(const QString& text) {
    static const QRegularExpression marked(QStringLiteral("[:\\\\/][\\x{2060}\\x{200B}]"));
    return text.contains(marked);
}

QString withoutPathBreaks(const QString& text) {
    QString plain = text;
    plain.remove(wordJoiner);
    plain.remove(zeroWidthSpace);
    plain.replace(noBreakSpace, QLatin1Char(' '));
    return plain;
}

} // namespace ui
