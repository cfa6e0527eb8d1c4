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
    const auto children = m_window->findChildren<QWidget*>();
    for (QWidget* child : children)
        watch(child);
}

void EnterKeyFilter::watch(QWidget* widget) {
    widget->installEventFilter(this);
}

bool EnterKeyFilter::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::KeyPress && event->type() != QEvent::KeyRelease)
        return QObject::eventFilter(watched, event);
    auto* key = static_cast<QKeyEvent*>(event);
    if (!isEnterKey(key))
        return false;
    // Sent straight to a widget (not through its window), a repeat may still
    // come flagged: one press, one click.
    if (key->isAutoRepeat())
        return true;
    if (event->type() == QEvent::KeyRelease) {
        // Only the release of a press this window saw.
        if (m_click != Click::OnRelease || !m_pressed)
            return false;
        m_pressed = false;
        clickButton();
        return true;
    }

    QWidget* focus = m_window->focusWidget();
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
    if (m_defaultButton && m_defaultButton->isEnabled())
        m_defaultButton->click();
}

} // namespace ui
