#include "waysout.h"

#include "windowkeys.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QWindow>

// The window manager asks the window to close (WM_DELETE_WINDOW), which Qt
// hands on as a close event.
void closeFromWindowSystem(QWindow* window) {
    QCloseEvent close;
    QGuiApplication::sendEvent(window, &close);
}

// The window manager takes Alt+F4 for itself and asks the window to close:
// the program sees only Alt go down before and come up after.
void altF4(QWindow* window, KeyClock& clock) {
    const quint64 down = clock.now();
    sendWindowKey(window, QEvent::KeyPress, Qt::Key_Alt, false, down, Qt::AltModifier);
    closeFromWindowSystem(window);
    sendWindowKey(window, QEvent::KeyRelease, Qt::Key_Alt, false, down + 120);
    clock.advance(120);
}
