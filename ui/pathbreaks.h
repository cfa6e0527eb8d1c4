#pragma once

#include <QString>

namespace ui {

// A path that a box's text names breaks, where the line must, only after one
// of its separators, never between the drive and the first name ("C:" and
// "\dorvenya.txt" on two lines): the text with marks that take no room and
// forbid or allow a break. They are for the layout only: what a screen
// reader reads or a copy takes is the text as given.
QString withPathBreaks(const QString& text);
// Whether the text holds a path marked so (a copy of a box's text does).
bool hasPathBreaks(const QString& text);
// The text without the marks, for a part of a marked text. (A path whose
// names hold no-break spaces of their own gets plain ones.)
QString withoutPathBreaks(const QString& text);

} // namespace ui
