/*
 * Tells a repeat of Enter from a fresh press, by Qt's repeat flag or by matching time stamps.
 */
#include "heldkey.h"

#include <QKeyEvent>

namespace ui {

bool isEnterKey(const QKeyEvent* key) {
    return key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
}

bool HeldEnter::isRepeat(const QKeyEvent* key) {
    if (!isEnterKey(key))
        return false;
    if (key->isAutoRepeat())
        return true;
    // Events made without a time (tests, accessibility) carry 0.
    const quint64 time = key->timestamp();
    if (key->type() == QEvent::KeyRelease) {
        s_lastRelease = time;
        return false;
    }
    // A release at 5000 then a press at 5000 is a repeat; a press at 5003, or one stamped 0, is
    // not.
    return key->type() == QEvent::KeyPress && time != 0 && time == s_lastRelease;
}

} // namespace ui
