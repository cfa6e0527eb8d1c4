#pragma once

#include <QFont>

namespace ui {

// The fonts of the text boxes, asked for by the names the layout was made
// with where they are installed as faces that scale; otherwise by the first
// installed substitute that scales (QFont::substitutes), else the platform's
// fallback for the style hint serves. A raster face is never taken.
QFont sansSerifFont(qreal points, QFont::Weight weight);   // "MS Sans Serif"
QFont handwritingFont(qreal points, QFont::Weight weight); // "Lucida Handwriting"

} // namespace ui
