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
// for the author line (an Arabic face under Wine showed nothing there).
void addSubstitutesOnce() {
    static const bool added = [] {
        QFont::insertSubstitutions(
            QStringLiteral("MS Sans Serif"),
            QStringList{QStringLiteral("Microsoft Sans Serif"), QStringLiteral("Liberation Sans"),
                        QStringLiteral("Arimo"), QStringLiteral("Nimbus Sans")});
        QFont::insertSubstitutions(
            QStringLiteral("Lucida Handwriting"),
            QStringList{QStringLiteral("Comic Sans MS"), QStringLiteral("Z003")});
        return true;
    }();
    Q_UNUSED(added);
}

// Whether a family draws at any size. Every Windows still ships "MS Sans
// Serif" as a raster face with a few fixed sizes: asked for 24 points it
// draws its largest, about half that, and at 8.25 points bold the help texts
// no longer fit their boxes. Qt marks outline faces as smoothly scalable.
bool scales(const QString& family) {
    return QFontDatabase::isSmoothlyScalable(family);
}

// The name if it is installed and scales, else its first installed
// substitute that scales: the family Qt would come to itself, minus raster
// faces. Asked for directly because for a family that is not installed Qt
// first has fontconfig sort every font on the system as a fallback, a few
// milliseconds at start each time, even when a substitute then serves. With
// no candidate installed, the name goes to the platform's fallback as
// before; with only a raster one, the style hint's fallback serves.
// (QFontDatabase::hasFamily would run fontconfig's alias rules for each
// name, which costs as much again.)
QString installedFamily(const QString& name) {
    addSubstitutesOnce();
    QStringList installed = QFontDatabase::families();
    // "Family [Foundry]" where several foundries make one family.
    for (QString& family : installed) {
        const qsizetype bracket = family.indexOf(QStringLiteral(" ["));
        if (bracket > 0)
            family.truncate(bracket);
    }
    bool anyInstalled = false;
    QStringList candidates = QFont::substitutes(name);
    candidates.prepend(name);
    for (const QString& candidate : std::as_const(candidates)) {
        if (!installed.contains(candidate, Qt::CaseInsensitive))
            continue;
        if (scales(candidate))
            return candidate;
        anyInstalled = true;
    }
    return anyInstalled ? QString() : name;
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
