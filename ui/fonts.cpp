#include "fonts.h"

#include <QFontDatabase>
#include <QStringList>

namespace ui {

namespace {

// The layout was made for "MS Sans Serif". Where it is missing, a font of
// the same widths keeps the help texts inside their boxes; the wider generic
// sans-serif fallback would cut off their last lines.
// "Lucida Handwriting" is missing from many systems: Windows' own answer to
// a cursive hint is Comic Sans MS, fontconfig's is Z003. Named here so that
// a system with neither never falls to its first font, which may be too tall
// for Text2 (an Arabic face under Wine showed nothing there).
void addSubstitutesOnce() {
    static const bool added = [] {
        QFont::insertSubstitutions(
            QStringLiteral("MS Sans Serif"),
            QStringList{QStringLiteral("Microsoft Sans Serif"), QStringLiteral("Liberation Sans"),
                        QStringLiteral("Arimo"), QStringLiteral("Nimbus Sans")});
        QFont::insertSubstitutions(QStringLiteral("Lucida Handwriting"),
                                   QStringList{QStringLiteral("Comic Sans MS"), QStringLiteral("Z003")});
        return true;
    }();
    Q_UNUSED(added);
}

// The name if it is installed, else its first installed substitute: the
// family Qt would come to itself. Asked for directly because for a family
// that is not installed Qt first has fontconfig sort every font on the
// system as a fallback, a few milliseconds at start each time, even when a
// substitute then serves. With none installed, the name goes to the
// platform's fallback as before. (QFontDatabase::hasFamily would run
// fontconfig's alias rules for each name, which costs as much again.)
QString installedFamily(const QString& name) {
    addSubstitutesOnce();
    QStringList installed = QFontDatabase::families();
    // "Family [Foundry]" where several foundries make one family.
    for (QString& family : installed) {
        const qsizetype bracket = family.indexOf(QStringLiteral(" ["));
        if (bracket > 0)
            family.truncate(bracket);
    }
    if (installed.contains(name, Qt::CaseInsensitive))
        return name;
    for (const QString& substitute : QFont::substitutes(name)) {
        if (installed.contains(substitute, Qt::CaseInsensitive))
            return substitute;
    }
    return name;
}

QFont font(const QString& family, QFont::StyleHint hint, qreal points, QFont::Weight weight) {
    QFont font(family);
    font.setStyleHint(hint);
    font.setPointSizeF(points);
    font.setWeight(weight);
    return font;
}

} // namespace

QFont sansSerifFont(qreal points, QFont::Weight weight) {
    static const QString family = installedFamily(QStringLiteral("MS Sans Serif"));
    return font(family, QFont::SansSerif, points, weight);
}

QFont handwritingFont(qreal points, QFont::Weight weight) {
    static const QString family = installedFamily(QStringLiteral("Lucida Handwriting"));
    return font(family, QFont::Cursive, points, weight);
}

} // namespace ui
