#pragma once

#include <QColor>
#include <QFrame>
#include <QPixmap>

namespace ui {

// A picture in a 2-pixel sunken frame, shown unscaled from the inner top-left
// corner and cut off at the inner right and bottom edges.
class PictureBox : public QFrame {
  public:
    PictureBox(const QString& name, const QString& imagePath, const QColor& background,
               QWidget* parent);

    const QPixmap& picture() const { return m_picture; }
    // The outer size that shows the whole picture and the frame.
    QSize sizeForPicture() const;

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    QPixmap m_picture;
};

} // namespace ui
