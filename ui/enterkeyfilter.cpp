#include "enterkeyfilter.h"

#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextCursor>
#include <QWidget>

namespace ui {

EnterKeyFilter::EnterKeyFilter(QWidget* window, QPushButton* defaultButton)
    : QObject(window), m_window(window), m_defaultButton(defaultButton) {}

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
    // One press, one click: a held key must not count on by itself.
    const bool repeat = m_held.isRepeat(key);
    if (event->type() != QEvent::KeyPress || !isEnterKey(key))
        return false;
    if (repeat)
        return true;

    QWidget* focus = m_window->focusWidget();
    if (auto* edit = qobject_cast<QPlainTextEdit*>(focus);
        edit && (key->modifiers() & Qt::ControlModifier)) {
        if (!edit->isReadOnly())
            edit->textCursor().insertBlock();
        return true;
    }
    if (auto* button = qobject_cast<QPushButton*>(focus); button && button->isEnabled()) {
        button->click();
        return true;
    }
    if (m_defaultButton && m_defaultButton->isEnabled())
        m_defaultButton->click();
    return true;
}

} // namespace ui
