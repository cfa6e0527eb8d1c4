#include "picturebox.h"

#include <QPainter>
#include <QPalette>

namespace ui {

PictureBox::PictureBox(const QString& name, const QString& imagePath, const QColor& background,
                       QWidget* parent)
    : QFrame(parent), m_picture(imagePath) {
    setObjectName(name);
    setFrameStyle(QFrame::Panel | QFrame::Sunken);
    setLineWidth(2);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, background);
    setPalette(pal);
    setAutoFillBackground(true);
    // A picture box takes the focus like any other control, so Enter counts there too.
    setFocusPolicy(Qt::StrongFocus);
}

QSize PictureBox::sizeForPicture() const {
    const int frame = 2 * frameWidth();
    return m_picture.deviceIndependentSize().toSize() + QSize(frame, frame);
}

void PictureBox::paintEvent(QPaintEvent* event) {
    QFrame::paintEvent(event);
    if (m_picture.isNull())
        return;
    QPainter painter(this);
    const QRect inner = contentsRect();
    painter.setClipRect(inner);
    painter.drawPixmap(inner.topLeft(), m_picture);
}

} // namespace ui
