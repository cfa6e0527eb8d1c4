#include "fonts.h"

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

} // namespace

QFont sansSerifFont(qreal points, QFont::Weight weight) {
    addSubstitutesOnce();
    QFont font(QStringLiteral("MS Sans Serif"));
    font.setStyleHint(QFont::SansSerif);
    font.setPointSizeF(points);
    font.setWeight(weight);
    return font;
}

QFont handwritingFont(qreal points, QFont::Weight weight) {
    addSubstitutesOnce();
    QFont font(QStringLiteral("Lucida Handwriting"));
    font.setStyleHint(QFont::Cursive);
    font.setPointSizeF(points);
    font.setWeight(weight);
    return font;
}

} // namespace ui
