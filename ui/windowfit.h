#pragma once

#include "layout.h"

#include <QFont>
#include <QList>
#include <QMargins>
#include <QObject>
#include <QPointer>
#include <QRect>

class QWidget;

namespace ui {

// The largest scale, 1 at most, at which a window whose client area is
// laidOut (device-independent pixels) fits within available together with
// its frame.
qreal fittingScale(const QSize& laidOut, const QMargins& frame, const QRect& available);

// A rectangle of the layout drawn at a scale: its edges are scaled, so that
// neighbours keep their gaps and nothing overlaps that did not.
QRect scaledRect(const QRect& rect, qreal scale);

// The client rectangle of a window of that size and frame, its frame centred
// in available; or moved by as little as brings its frame within available.
QRect centredIn(const QSize& client, const QMargins& frame, const QRect& available);
QRect movedInto(const QRect& client, const QMargins& frame, const QRect& available);

// Keeps a window of fixed layout wholly within the available area of its
// screen. Where the window as laid out fits with its frame, nothing is
// changed. Where it does not, the whole window is drawn at the largest scale
// that fits: its size, every control's inside, the fonts and the pictures;
// the frames of the controls keep their widths. It fits once before the window
// first shows, with the frame as best known then, and once more when the
// window is first on the screen and its frame is known (on X11 the window
// manager gives the frame only then).
class WindowFit : public QObject {
    Q_OBJECT

  public:
    enum class Placement {
        Centred, // centred on the available area
        System,  // where the system puts a new window; centred only when scaled
    };

    // Takes the window as laid out now: its size, and the geometry and fonts
    // of the controls of its layout.
    WindowFit(QWidget* window, const WindowLayout& layout, Placement placement);

    qreal scale() const { return m_scale; }
    // The scale of the fonts: the window's, or a little less where the texts
    // would not show whole at it.
    qreal fontScale() const { return m_fontScale; }
    // Fits the window within available, its frame being frame.
    void fitInto(const QRect& available, const QMargins& frame);
    // Draws the window at scale (1: as laid out), without moving it.
    void setScale(qreal scale);
    // Fits the window within its screen's available area.
    void fitOnScreen();

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void setFontScale(qreal scale);
    bool textsShowWhole() const;

    struct Control {
        QPointer<QWidget> widget;
        QRect inside;     // its contents rectangle in the window, as laid out
        QMargins edges;   // its frame around that, which keeps its width
        QFont font;       // as laid out
        bool ownFont;     // else the platform's default for the control
        qreal textMargin; // a multi-line box's document margin, else -1
        bool keepWhole;   // a text box whose text is to show whole when scaled
    };

    QWidget* m_window;
    Placement m_placement;
    QSize m_laidOut;
    QList<Control> m_controls;
    qreal m_scale = 1;
    qreal m_fontScale = 1;
    QMargins m_frameUsed;
    bool m_framed = false; // fitted once with the frame the screen shows
};

// Fits a window as laid out to its screen now and once it shows.
void fitToScreen(QWidget* window, const WindowLayout& layout, WindowFit::Placement placement);

// The window's frame as the system draws it: the frame itself where the
// system knows it before the window shows (Windows, Wayland), else that of
// another window of the program already shown, else a frame larger than most
// window managers draw.
QMargins expectedFrame(QWidget* window);

} // namespace ui
