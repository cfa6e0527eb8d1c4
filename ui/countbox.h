#pragma once

#include <QLineEdit>

namespace ui {

// The count box: a read-only line edit in a 2-pixel sunken edge. The edge is
// drawn as a plain shaded panel rather than the style's line-edit frame,
// because the box repaints on every count and the style's rounded,
// antialiased frame was most of the work of a press.
class CountBox : public QLineEdit {
  public:
    explicit CountBox(QWidget* parent);

    static constexpr int edgeWidth = 2;

  protected:
    void paintEvent(QPaintEvent* event) override;
};

} // namespace ui
