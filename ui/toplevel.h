#pragma once

#include <QColor>
#include <QString>

class QWidget;

namespace ui {

// What both windows share: a name, a caption, the program's icon, a
// background colour, and destruction on close (so that the next show makes
// and fills the window again).
void setUpTopLevel(QWidget* window, const QString& name, const QString& caption,
                   const QColor& background);

} // namespace ui
