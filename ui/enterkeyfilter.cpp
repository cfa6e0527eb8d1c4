/*
 * Turns Enter into button clicks for one window. The constructor installs HeldKeys, and watch or
 * watchAll puts the filter on widgets; eventFilter then sees their mouse presses and Enter keys.
 * With OnPress a press clicks at once; with OnRelease it sets m_pressed, and the matching release
 * clicks. clickButton prefers the focused, enabled push button over the default one.
 */
#include "enterkeyfilter.h"

#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextCursor>
#include <QWidget>

namespace ui {

EnterKeyFilter::EnterKeyFilter(QWidget* window, QPushButton* defaultButton, Click click)
    : QObject(window), m_window(window), m_defaultButton(defaultButton), m_click(click) {
    HeldKeys::install();
}

void EnterKeyFilter::watchAll() {
    watch(m_window);
    // findChildren runs only now, so widgets made later are not watched unless passed to watch.
    const auto children = m_window->findChildren<QWidget*>();
    for (QWidget* child : children)
        watch(child);
}

void EnterKeyFilter::watch(QWidget* widget) {
    widget->installEventFilter(this);
}

void EnterKeyFilter::clicksLeaveEnterAt(QWidget* home) {
    m_home = home;
    const auto buttons = m_window->findChildren<QPushButton*>();
    for (QPushButton* button : buttons)
        if (button != m_defaultButton)
            button->setFocusPolicy(Qt::TabFocus);
}

void EnterKeyFilter::mousePressed(QObject* watched) {
    auto* button = qobject_cast<QPushButton*>(watched);
    if (!m_home || !button || button == m_defaultButton)
        return;
    auto* focused = qobject_cast<QPushButton*>(m_window->focusWidget());
    // Focus goes home only from a non-default push button, one that Tab left it on; focus anywhere
    // else stays where it is.
    if (focused && focused != m_defaultButton)
        m_home->setFocus(Qt::MouseFocusReason);
}

bool EnterKeyFilter::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::MouseButtonPress) {
        mousePressed(watched);
        // False lets the press reach the button, so the mouse click itself still happens.
        return false;
    }
    if (event->type() != QEvent::KeyPress && event->type() != QEvent::KeyRelease)
        return QObject::eventFilter(watched, event);
    auto* key = static_cast<QKeyEvent*>(event);
    if (!isEnterKey(key))
        return false;
    // Sent straight to a widget (not through its window), a repeat may still
    // come flagged: one press, one click.
    if (key->isAutoRepeat())
        return true;
    // Without the m_pressed check, the release of a press made before this window had the key
    // would click here.
    if (event->type() == QEvent::KeyRelease) {
        // Only the release of a press this window saw.
        if (m_click != Click::OnRelease || !m_pressed)
            return false;
        m_pressed = false;
        clickButton();
        return true;
    }

    QWidget* focus = m_window->focusWidget();
    // Ctrl+Enter in a plain text edit is consumed even when the edit is read-only, so it never
    // clicks a button.
    if (auto* edit = qobject_cast<QPlainTextEdit*>(focus);
        edit && (key->modifiers() & Qt::ControlModifier)) {
        if (!edit->isReadOnly())
            edit->textCursor().insertBlock();
        return true;
    }
    if (m_click == Click::OnRelease)
        m_pressed = true;
    else
        clickButton();
    return true;
}

void EnterKeyFilter::clickButton() {
    if (auto* button = qobject_cast<QPushButton*>(m_window->focusWidget());
        button && button->isEnabled()) {
        button->click();
        return;
    }
    // A disabled focused button falls through to the default button. With both disabled or
    // missing, Enter does nothing.
    if (m_defaultButton && m_defaultButton->isEnabled())
        m_defaultButton->click();
}

} // namespace ui
