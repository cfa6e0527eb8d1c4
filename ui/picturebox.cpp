#include "picturebox.h"

#include "storedimage.h"

#include <QAccessibleWidget>
#include <QPainter>
#include <QPalette>

#include <cmath>

namespace ui {

namespace {

// ":/arabic.jpg" -> ":/arabic"
QString withoutExtension(const QString& path) {
    const qsizetype dot = path.lastIndexOf(QLatin1Char('.'));
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    return dot <= slash ? path : path.left(dot);
}

// ":/arabic.jpg" -> ":/arabic@2x.jpg"
QString doubledPath(const QString& path) {
    const QString stem = withoutExtension(path);
    return stem + QStringLiteral("@2x") + path.mid(stem.size());
}

// The 1x picture: its decoded copy from the resources as it lies there, with
// no decoder loaded at start; else the picture file, decoded.
QImage loadPicture(const QString& path) {
    const QImage stored = storedImage(withoutExtension(path) + QStringLiteral(".ppm"));
    return stored.isNull() ? QImage(path) : stored;
}

// A picture box is an image to assistive technology, not the frame that
// QFrame would be.
QAccessibleInterface* accessibleImage(const QString& className, QObject* object) {
    if (className == QLatin1String(PictureBox::staticMetaObject.className()) &&
        object->isWidgetType())
        return new QAccessibleWidget(static_cast<QWidget*>(object), QAccessible::Graphic);
    return nullptr;
}

} // namespace

PictureBox::PictureBox(const QString& name, const QString& imagePath, const QColor& background,
                       QWidget* parent)
    : QFrame(parent), m_doubledPath(doubledPath(imagePath)), m_picture(loadPicture(imagePath)) {
    static const bool accessibleAsImage = (QAccessible::installFactory(accessibleImage), true);
    Q_UNUSED(accessibleAsImage);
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

QImage PictureBox::pictureForRatio(qreal ratio) {
    if ((ratio <= 1 && m_scale == 1) || m_picture.isNull())
        return m_picture;
    if (!m_forRatio.isNull() && m_forRatio.devicePixelRatio() == ratio &&
        m_forRatioScale == m_scale)
        return m_forRatio;
    // Decoded only on a screen that needs it; a missing 2x file leaves the 1x.
    QImage doubled(m_doubledPath);
    if (doubled.isNull() || doubled.size() != m_picture.size() * 2) {
        if (m_scale == 1)
            return m_picture;
        doubled = m_picture;
    }
    const qreal device = ratio * m_scale;
    const QSize size(int(std::lround(m_picture.width() * device)),
                     int(std::lround(m_picture.height() * device)));
    if (size != doubled.size())
        doubled = doubled.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    m_forRatio = std::move(doubled);
    m_forRatio.setDevicePixelRatio(ratio);
    m_forRatioScale = m_scale;
    return m_forRatio;
}

void PictureBox::setPictureScale(qreal scale) {
    if (scale == m_scale)
        return;
    m_scale = scale;
    update();
}

void PictureBox::paintEvent(QPaintEvent* event) {
    QFrame::paintEvent(event);
    if (m_picture.isNull())
        return;
    QPainter painter(this);
    const QRect inner = contentsRect();
    painter.setClipRect(inner);
    painter.drawImage(inner.topLeft(), pictureForRatio(devicePixelRatioF()));
}

} // namespace ui
