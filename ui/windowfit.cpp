#include "windowfit.h"

#include "picturebox.h"

#include <QApplication>
#include <QEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScreen>
#include <QStyle>
#include <QTextBlock>
#include <QTextLayout>
#include <QWidget>
#include <QWindow>

#include <cmath>

namespace ui {

namespace {

// Below this the window would be of no use; it is drawn so all the same.
constexpr qreal smallestScale = 0.25;

QSize scaledSize(const QSize& size, qreal scale) {
    // Rounded down, so that the scaled window never needs more than it was given.
    return {int(std::floor(size.width() * scale + 1e-9)),
            int(std::floor(size.height() * scale + 1e-9))};
}

QFont scaledFont(QFont font, qreal scale) {
    if (font.pointSizeF() > 0)
        font.setPointSizeF(font.pointSizeF() * scale);
    else if (font.pixelSize() > 0)
        font.setPixelSize(qMax(1, qRound(font.pixelSize() * scale)));
    return font;
}

// Whether a multi-line box shows all its text: every line within its width,
// the last line's bottom within the part of the box that no control stacked
// above it covers. Measured as the box lays its text out (line by line,
// leading included, within the document's margin), at its size and font as
// they are now, also before the window shows.
bool textShowsWhole(const QPlainTextEdit* box) {
    const QWidget* parent = box->parentWidget();
    const QRect inside = box->contentsRect().translated(box->pos());
    int limit = inside.y() + inside.height();
    const QObjectList& siblings = parent->children();
    for (qsizetype i = siblings.indexOf(box) + 1; i < siblings.size(); ++i) {
        const auto* above = qobject_cast<const QWidget*>(siblings[i]);
        if (above && !above->isWindow() && above->geometry().intersects(box->geometry()))
            limit = qMin(limit, above->geometry().top());
    }
    const QTextDocument* document = box->document();
    const qreal margin = document->documentMargin();
    const qreal width = inside.width() - 2 * margin;
    qreal height = 0;
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
        QTextLayout layout(block.text(), box->font());
        layout.setTextOption(document->defaultTextOption());
        layout.beginLayout();
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            line.setLeadingIncluded(true);
            line.setLineWidth(width);
            height += line.height();
            if (line.naturalTextWidth() > width)
                return false;
        }
        layout.endLayout();
    }
    return inside.y() + margin + height <= limit;
}

// Whether a one-line box shows all its text within its edges.
bool textShowsWhole(const QLineEdit* line) {
    const int edge = line->hasFrame() ? 2 * line->style()->pixelMetric(QStyle::PM_DefaultFrameWidth,
                                                                       nullptr, line)
                                      : 0;
    const QMargins margins = line->textMargins();
    // A line edit keeps 2 pixels between its text and its edges.
    const int room = line->width() - edge - margins.left() - margins.right() - 4;
    return line->fontMetrics().horizontalAdvance(line->text()) <= room;
}

bool within(const QRect& client, const QMargins& frame, const QRect& available) {
    return available.contains(client.marginsAdded(frame));
}

} // namespace

qreal fittingScale(const QSize& laidOut, const QMargins& frame, const QRect& available) {
    if (laidOut.isEmpty())
        return 1;
    const qreal width = available.width() - frame.left() - frame.right();
    const qreal height = available.height() - frame.top() - frame.bottom();
    const qreal scale = qMin(width / laidOut.width(), height / laidOut.height());
    return qBound(smallestScale, scale, qreal(1));
}

QRect scaledRect(const QRect& rect, qreal scale) {
    if (scale == 1)
        return rect;
    const int left = qRound(rect.x() * scale);
    const int top = qRound(rect.y() * scale);
    const int right = qRound((rect.x() + rect.width()) * scale);
    const int bottom = qRound((rect.y() + rect.height()) * scale);
    return {left, top, right - left, bottom - top};
}

QRect centredIn(const QSize& client, const QMargins& frame, const QRect& available) {
    const QSize framed = client.grownBy(frame);
    // A frame larger than the area keeps its top left corner, and with it
    // the title bar, on the screen.
    const int x = available.x() + qMax(0, (available.width() - framed.width()) / 2);
    const int y = available.y() + qMax(0, (available.height() - framed.height()) / 2);
    return {QPoint(x + frame.left(), y + frame.top()), client};
}

QRect movedInto(const QRect& client, const QMargins& frame, const QRect& available) {
    QRect framed = client.marginsAdded(frame);
    if (framed.right() > available.right())
        framed.moveRight(available.right());
    if (framed.bottom() > available.bottom())
        framed.moveBottom(available.bottom());
    if (framed.left() < available.left())
        framed.moveLeft(available.left());
    if (framed.top() < available.top())
        framed.moveTop(available.top());
    return framed.marginsRemoved(frame);
}

WindowFit::WindowFit(QWidget* window, const WindowLayout& layout, Placement placement)
    : QObject(window), m_window(window), m_placement(placement), m_laidOut(window->size()) {
    // The frames of the controls as the style draws them.
    window->ensurePolished();
    for (const ControlRow& row : layout.controls) {
        auto* widget =
            window->findChild<QWidget*>(QString::fromUtf8(row.name), Qt::FindDirectChildrenOnly);
        if (!widget)
            continue;
        const QRect outer = widget->geometry();
        const QRect inside = widget->contentsRect().translated(outer.topLeft());
        const auto* box = qobject_cast<QPlainTextEdit*>(widget);
        m_controls.append(
            {widget, inside,
             QMargins(inside.left() - outer.left(), inside.top() - outer.top(),
                      outer.right() - inside.right(), outer.bottom() - inside.bottom()),
             widget->font(), widget->testAttribute(Qt::WA_SetFont),
             box ? box->document()->documentMargin() : -1, row.keepTextWhole});
    }
    // Made now, so that where the system knows the frame before the window
    // shows, it is known here; its first exposure tells the frame on X11.
    window->winId();
    if (QWindow* handle = window->windowHandle())
        handle->installEventFilter(this);
}

void WindowFit::setScale(qreal scale) {
    m_scale = scale;
    m_window->resize(scaledSize(m_laidOut, scale));
    for (const Control& c : std::as_const(m_controls)) {
        if (!c.widget)
            continue;
        c.widget->setGeometry(scaledRect(c.inside, scale).marginsAdded(c.edges));
        if (auto* picture = qobject_cast<PictureBox*>(c.widget.data()))
            picture->setPictureScale(scale);
    }
    if (scale == 1) {
        setFontScale(1);
        return;
    }
    // Text does not shrink quite in step with its font: line heights and
    // widths keep to whole pixels. Where a text would no longer show whole,
    // every font of the window is made a little smaller still.
    qreal fontScale = scale;
    for (int tries = 0; tries < 20; ++tries) {
        setFontScale(fontScale);
        if (textsShowWhole())
            break;
        fontScale *= 0.98;
    }
}

void WindowFit::setFontScale(qreal scale) {
    m_fontScale = scale;
    for (const Control& c : std::as_const(m_controls)) {
        if (!c.widget)
            continue;
        if (scale != 1)
            c.widget->setFont(scaledFont(c.font, scale));
        else
            c.widget->setFont(c.ownFont ? c.font : QFont());
        if (c.textMargin >= 0)
            static_cast<QPlainTextEdit*>(c.widget.data())
                ->document()
                ->setDocumentMargin(c.textMargin * scale);
    }
}

bool WindowFit::textsShowWhole() const {
    for (const Control& c : m_controls) {
        if (!c.keepWhole)
            continue;
        if (const auto* box = qobject_cast<const QPlainTextEdit*>(c.widget.data())) {
            if (!textShowsWhole(box))
                return false;
        } else if (auto* line = qobject_cast<QLineEdit*>(c.widget.data())) {
            if (!textShowsWhole(line))
                return false;
        }
    }
    return true;
}

void WindowFit::fitInto(const QRect& available, const QMargins& frame) {
    const qreal scale = fittingScale(m_laidOut, frame, available);
    const bool rescaled = std::abs(scale - m_scale) > 1e-6;
    if (rescaled)
        setScale(scale);
    const QRect current = m_window->geometry();
    const QSize size = m_window->size();
    const bool centred = m_placement == Placement::Centred || m_scale < 1;
    if (!m_framed) {
        // Before it shows: centred, or left where the system will place it.
        if (centred)
            m_window->setGeometry(centredIn(size, frame, available));
    } else if (rescaled && centred) {
        m_window->setGeometry(centredIn(size, frame, available));
    } else if (!within(current, frame, available)) {
        m_window->setGeometry(movedInto(current, frame, available));
    }
}

void WindowFit::fitOnScreen() {
    const QScreen* screen = m_window->screen();
    if (!screen)
        return;
    const QWindow* handle = m_window->windowHandle();
    QMargins frame = m_framed && handle ? handle->frameMargins() : expectedFrame(m_window);
    // At a ratio such as 1.5 the frame and the screen are rounded to whole
    // device-independent pixels, each side by up to half of one: a pixel
    // more on each side keeps the whole frame on the screen.
    const qreal ratio = handle ? handle->devicePixelRatio() : screen->devicePixelRatio();
    if (ratio != std::floor(ratio))
        frame += QMargins(1, 1, 1, 1);
    fitInto(screen->availableGeometry(), frame);
}

bool WindowFit::eventFilter(QObject* watched, QEvent* event) {
    if (!m_framed && (event->type() == QEvent::Expose || event->type() == QEvent::Move)) {
        const auto* handle = static_cast<QWindow*>(watched);
        // Fitted again, after this event, once the window is on the screen
        // with the frame the system gave it.
        if (handle->isExposed() && !handle->frameMargins().isNull()) {
            m_framed = true;
            QMetaObject::invokeMethod(this, &WindowFit::fitOnScreen, Qt::QueuedConnection);
        }
    }
    return QObject::eventFilter(watched, event);
}

void fitToScreen(QWidget* window, const WindowLayout& layout, WindowFit::Placement placement) {
    (new WindowFit(window, layout, placement))->fitOnScreen();
}

QMargins expectedFrame(QWidget* window) {
    window->winId();
    if (const QWindow* handle = window->windowHandle()) {
        const QMargins frame = handle->frameMargins();
        if (!frame.isNull())
            return frame;
    }
    const auto others = QApplication::topLevelWidgets();
    for (const QWidget* other : others) {
        if (other == window || !other->isVisible() || !other->windowHandle())
            continue;
        const QMargins frame = other->windowHandle()->frameMargins();
        if (!frame.isNull())
            return frame;
    }
    // A title bar of 36 device-independent pixels and borders of 4: more
    // than most window managers draw. Too large a guess only draws the window
    // a little smaller until its frame is known.
    return {4, 36, 4, 4};
}

} // namespace ui
