#include "fonts.h"

#include <QStringList>

namespace ui {

namespace {

// The layout was made for "MS Sans Serif". Where it is missing, a font of
// the same widths keeps the help texts inside their boxes; the wider generic
// sans-serif fallback would cut off their last lines.
void addSubstitutesOnce() {
    static const bool added = [] {
        QFont::insertSubstitutions(
            QStringLiteral("MS Sans Serif"),
            QStringList{QStringLiteral("Microsoft Sans Serif"), QStringLiteral("Liberation Sans"),
                        QStringLiteral("Arimo"), QStringLiteral("Nimbus Sans")});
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
    QFont font(QStringLiteral("Lucida Handwriting"));
    font.setStyleHint(QFont::Cursive);
    font.setPointSizeF(points);
    font.setWeight(weight);
    return font;
}

} // namespace ui
