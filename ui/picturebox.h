#pragma once

#include <QColor>
#include <QFrame>
#include <QImage>

namespace ui {

// A picture in a 2-pixel sunken frame, shown unscaled from the inner top-left
// corner and cut off at the inner right and bottom edges. On screens of higher
// density it shows the picture's 2x file (NAME@2x.EXT beside it) in the same
// device-independent size, so that its text is drawn, not blown up. Where the
// 1x picture is also stored decoded (NAME.ppm beside NAME.EXT, uncompressed in
// the program's resources), that is shown as it lies in memory. To assistive
// technology it is an image: its accessible name says what it is, its
// accessible description holds the text it shows.
class PictureBox : public QFrame {
    Q_OBJECT

  public:
    PictureBox(const QString& name, const QString& imagePath, const QColor& background,
               QWidget* parent);

    // The 1x picture, which gives the box its size.
    const QImage& picture() const { return m_picture; }
    // The outer size that shows the whole picture and the frame.
    QSize sizeForPicture() const;
    // What the box draws at a device pixel ratio: the 1x picture at 1, else
    // the 2x one, scaled smoothly where the ratio is not 2. Drawn at a
    // picture scale other than 1, it is the 2x one (or the 1x where there is
    // none) scaled smoothly to that scale's device pixels.
    QImage pictureForRatio(qreal ratio);
    // The window is drawn at this scale (1: as laid out).
    void setPictureScale(qreal scale);
    qreal pictureScale() const { return m_scale; }

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    QString m_doubledPath;
    QImage m_picture;
    QImage m_forRatio; // the last one made for a ratio or a scale other than 1
    qreal m_forRatioScale = 1;
    qreal m_scale = 1;
};

} // namespace ui
