#include "countbox.h"

#include <QPainter>

namespace ui {

CountBox::CountBox(QWidget* parent) : QLineEdit(parent) {
    setFrame(false);
    setTextMargins(edgeWidth, edgeWidth, edgeWidth, edgeWidth);
}

void CountBox::paintEvent(QPaintEvent* event) {
    {
        QPainter painter(this);
        painter.fillRect(rect(), palette().brush(QPalette::Base));
    }
    QLineEdit::paintEvent(event);

    // The sunken edge as filled bands: shadow above and to the left, light
    // below and to the right. Filled rectangles cost far less than lines.
    QPainter painter(this);
    const QPalette& pal = palette();
    const int w = width();
    const int h = height();
    for (int i = 0; i < edgeWidth; ++i) {
        const QBrush& shadow = pal.brush(i == 0 ? QPalette::Dark : QPalette::Shadow);
        const QBrush& light = pal.brush(i == 0 ? QPalette::Light : QPalette::Midlight);
        painter.fillRect(i, i, w - 2 * i, 1, shadow);
        painter.fillRect(i, i + 1, 1, h - 2 * i - 1, shadow);
        painter.fillRect(i + 1, h - 1 - i, w - 2 * i - 1, 1, light);
        painter.fillRect(w - 1 - i, i + 1, 1, h - 2 * i - 2, light);
    }
}

} // namespace ui
