#pragma once

#include <QFont>

namespace ui {

// The fonts of the text boxes, asked for by the names the layout was made
// with where they are installed; where a name is missing, by its first
// installed substitute (QFont::substitutes), else the platform's fallback
// for the style hint serves.
QFont sansSerifFont(qreal points, QFont::Weight weight);   // "MS Sans Serif"
QFont handwritingFont(qreal points, QFont::Weight weight); // "Lucida Handwriting"

} // namespace ui
