#include "keyboard.h"

#include <QAbstractButton>
#include <QApplication>
#include <QKeyEvent>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextCursor>
#include <QWindow>

namespace ui {

namespace {

// An X server stamps a repeat's release and press with one time, or 1 ms
// apart when its clock ticks between them; no finger presses a key again
// this soon after letting it up.
constexpr qint64 repeatPairGap = 20;
// How long a release waits for the press of its pair. The server sends the
// two together, so the press has normally come before the release is looked at.
constexpr int settleMs = 20;

const char shownAtProperty[] = "_dorvenya_shownAt";

Keyboard* theKeyboard = nullptr;

// What Enter does in one window, kept by the window itself.
class EnterRule : public QObject {
  public:
    EnterRule(QWidget* window, QPushButton* button, Keyboard::Click click, QWidget* clickHome)
        : QObject(window), button(button), click(click), clickHome(clickHome) {}

    QPointer<QPushButton> button;
    Keyboard::Click click;
    QPointer<QWidget> clickHome;
    // A new press of Enter in this window waits for its release.
    bool pressed = false;
};

EnterRule* enterRuleOf(const QWidget* widget) {
    const QWidget* window = widget->window();
    if (!window)
        return nullptr;
    for (QObject* child : window->children())
        if (auto* rule = dynamic_cast<EnterRule*>(child))
            return rule;
    return nullptr;
}

// The stamps are milliseconds on a 32-bit clock that wraps.
qint64 since(quint64 time, quint64 earlier) {
    return qint32(quint32(time) - quint32(earlier));
}

bool isEnterKey(const QKeyEvent* key) {
    return key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
}

QWidget* widgetOf(const QWindow* window) {
    const auto widgets = QApplication::topLevelWidgets();
    for (QWidget* w : widgets)
        if (w->windowHandle() == window)
            return w;
    return nullptr;
}

bool pressesButtons(const QWindow* window, const QKeyEvent* key, bool spaceDown) {
    switch (key->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return true;
    case Qt::Key_Space: {
        // On a button; in a text box it types, and a held one types on.
        if (spaceDown)
            return true;
        const QWidget* top = widgetOf(window);
        return top && qobject_cast<const QAbstractButton*>(top->focusWidget());
    }
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
    case Qt::Key_Shift:
    case Qt::Key_Control:
    case Qt::Key_Meta:
    case Qt::Key_Alt:
    case Qt::Key_AltGr:
    case Qt::Key_CapsLock:
    case Qt::Key_NumLock:
        return false;
    default:
        // A message box answers to its buttons' letters and to Escape too.
        return qobject_cast<QMessageBox*>(widgetOf(window)) != nullptr;
    }
}

void clickButton(QWidget* window, const EnterRule& rule) {
    if (auto* button = qobject_cast<QPushButton*>(window->focusWidget());
        button && button->isEnabled()) {
        button->click();
        return;
    }
    if (rule.button && rule.button->isEnabled())
        rule.button->click();
}

} // namespace

Keyboard::Keyboard() {
    Q_ASSERT(!theKeyboard);
    theKeyboard = this;
    m_settle.setSingleShot(true);
    m_settle.setInterval(settleMs);
    connect(&m_settle, &QTimer::timeout, this, &Keyboard::settle);
    qApp->installEventFilter(this);
}

Keyboard::~Keyboard() {
    if (qApp)
        qApp->removeEventFilter(this);
    theKeyboard = nullptr;
}

void Keyboard::setEnterRule(QWidget* window, QPushButton* button, Click click, QWidget* clickHome) {
    delete enterRuleOf(window);
    new EnterRule(window, button, click, clickHome);
    if (!clickHome)
        return;
    const auto buttons = window->findChildren<QPushButton*>();
    for (QPushButton* other : buttons)
        if (other != button)
            other->setFocusPolicy(Qt::TabFocus);
}

void Keyboard::dropKeysTypedMeanwhile() {
    if (theKeyboard)
        theKeyboard->m_native.dropKeysTypedBefore();
}

bool Keyboard::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
        if (event == m_handingOn) {
            m_handingOn = nullptr;
            return false;
        }
        // First where the window system hands the key to a window; the
        // window then passes it to its widgets, where Enter is taken.
        if (watched->isWindowType())
            return keyEvent(static_cast<QWindow*>(watched), static_cast<QKeyEvent*>(event));
        if (watched->isWidgetType())
            return enterKey(static_cast<QWidget*>(watched), static_cast<QKeyEvent*>(event));
        return false;
    case QEvent::MouseButtonPress:
        if (watched->isWidgetType())
            mousePressed(static_cast<QWidget*>(watched));
        return false;
    case QEvent::Show:
        // When the window showed, on the key events' clock.
        if (watched->isWidgetType() && static_cast<QWidget*>(watched)->isWindow() &&
            m_sinceLastStamp.isValid())
            if (QWindow* window = static_cast<QWidget*>(watched)->windowHandle())
                window->setProperty(shownAtProperty, eventClockNow());
        return false;
    case QEvent::Close:
        // Alt+F4 typed while the program was busy comes as a close once the
        // box is up; only the system's input time tells it from a new one.
        if (watched->isWindowType() &&
            qobject_cast<QMessageBox*>(widgetOf(static_cast<QWindow*>(watched)))) {
            const quint64 time = m_native.takeCloseKeyTime();
            if (time != 0 && shownAfter(static_cast<QWindow*>(watched), time)) {
                event->ignore();
                return true;
            }
        }
        return false;
    case QEvent::ApplicationDeactivate:
        // Keys let up in another program never come here: start afresh.
        m_settle.stop();
        m_pending = {};
        m_keys.clear();
        return false;
    default:
        return false;
    }
}

bool Keyboard::enterKey(QWidget* widget, QKeyEvent* key) {
    if (!isEnterKey(key))
        return false;
    EnterRule* rule = enterRuleOf(widget);
    if (!rule)
        return false;
    // Sent straight to a widget (not through its window), a repeat may still
    // come flagged: one press, one click.
    if (key->isAutoRepeat())
        return true;
    QWidget* window = widget->window();
    if (key->type() == QEvent::KeyRelease) {
        // Only the release of a press this window saw.
        if (rule->click != Click::OnRelease || !rule->pressed)
            return false;
        rule->pressed = false;
        clickButton(window, *rule);
        return true;
    }

    QWidget* focus = window->focusWidget();
    if (auto* edit = qobject_cast<QPlainTextEdit*>(focus);
        edit && (key->modifiers() & Qt::ControlModifier)) {
        if (!edit->isReadOnly())
            edit->textCursor().insertBlock();
        return true;
    }
    if (rule->click == Click::OnRelease)
        rule->pressed = true;
    else
        clickButton(window, *rule);
    return true;
}

void Keyboard::mousePressed(QWidget* widget) {
    auto* button = qobject_cast<QPushButton*>(widget);
    if (!button)
        return;
    EnterRule* rule = enterRuleOf(button);
    if (!rule || !rule->clickHome || button == rule->button)
        return;
    auto* focused = qobject_cast<QPushButton*>(button->window()->focusWidget());
    if (focused && focused != rule->button)
        rule->clickHome->setFocus(Qt::MouseFocusReason);
}

bool Keyboard::keyEvent(QWindow* window, QKeyEvent* key) {
    if (!pressesButtons(window, key, m_keys.value(Qt::Key_Space).down))
        return false;
    const int code = key->key();
    const quint64 time = key->timestamp();
    if (time != 0) {
        m_lastStamp = time;
        m_sinceLastStamp.start();
    }

    if (key->type() == QEvent::KeyPress) {
        if (m_pending.event && m_pending.key == code) {
            const bool pair =
                time == 0 || m_pending.time == 0 || since(time, m_pending.time) <= repeatPairGap;
            if (pair) {
                // The key never came up: the release and this press are a repeat.
                m_settle.stop();
                m_pending = {};
                return true;
            }
            settle();
        }
        Key& state = m_keys[code];
        // A press at the time of a release this window saw without its
        // press: the repeat of a key held since before we had the keyboard.
        const bool pairsStray =
            time != 0 && state.strayUp != 0 && since(time, state.strayUp) <= repeatPairGap;
        if (key->isAutoRepeat() || pairsStray) {
            state.down = true;
            return true;
        }
        // Down already, yet not a repeat: its release went to a window that
        // a box blocked, where Qt drops keys unseen. This is a new press.
        state.down = true;
        state.window = shownAfter(window, time) ? nullptr : window;
        return !state.window;
    }

    if (key->isAutoRepeat())
        return true;
    Key& state = m_keys[code];
    // Never seen going down here: it was down before the program had the keyboard.
    if (!state.down) {
        state.strayUp = time;
        return true;
    }
    if (m_pending.event)
        settle();
    m_pending.key = code;
    m_pending.time = time;
    m_pending.event.reset(static_cast<QKeyEvent*>(key->clone()));
    m_pending.window = window;
    m_settle.start();
    return true;
}

void Keyboard::settle() {
    m_settle.stop();
    Release release = std::move(m_pending);
    m_pending = {};
    if (!release.event)
        return;
    Key& state = m_keys[release.key];
    const QPointer<QWindow> downIn = state.window;
    state = {};
    if (!downIn || downIn != release.window)
        return;
    // May open a modal box and wait in it: the event stays alive here till then.
    m_handingOn = release.event.get();
    QCoreApplication::sendEvent(downIn, release.event.get());
    if (m_handingOn == release.event.get())
        m_handingOn = nullptr;
}

quint64 Keyboard::eventClockNow() const {
    return m_lastStamp + quint64(m_sinceLastStamp.elapsed());
}

bool Keyboard::shownAfter(const QWindow* window, quint64 time) const {
    if (time == 0)
        return false;
    const QVariant shownAt = window->property(shownAtProperty);
    return shownAt.isValid() && since(time, shownAt.toULongLong()) < 0;
}

} // namespace ui
