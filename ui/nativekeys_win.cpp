#include "nativekeys.h"

#include <QAbstractNativeEventFilter>
#include <QCoreApplication>

#include <windows.h>

namespace ui {

namespace {

// Alt+F4 never reaches Qt as a key: the system turns it into a close, which
// Qt hands on later. Its key message's time is kept here for that close.
class AltF4Times : public QAbstractNativeEventFilter {
  public:
    bool nativeEventFilter(const QByteArray&, void* message, qintptr*) override {
        const MSG* msg = static_cast<const MSG*>(message);
        if (msg->message == WM_SYSKEYDOWN && msg->wParam == VK_F4)
            last = quint32(msg->time);
        return false;
    }
    quint64 last = 0;
};

// Windows keeps typed keys in the thread's queue until they are read, and
// gives them to the window that has the focus then: the box about to open.
// Presses stamped before it opened are eaten before Qt or the system acts on
// them; releases go on, so that Qt, which takes a press after a missed
// release for a repeat, keeps its record of the keys that are down.
class KeysTypedBefore : public QAbstractNativeEventFilter {
  public:
    bool nativeEventFilter(const QByteArray&, void* message, qintptr*) override {
        const MSG* msg = static_cast<const MSG*>(message);
        switch (msg->message) {
        case WM_KEYDOWN:
        case WM_SYSKEYDOWN:
        case WM_CHAR:
        case WM_SYSCHAR:
        case WM_DEADCHAR:
        case WM_SYSDEADCHAR:
            // The tick count wraps after 49 days: compared as a difference.
            return armed && LONG(msg->time - cutoff) < 0;
        default:
            return false;
        }
    }
    bool armed = false;
    DWORD cutoff = 0;
};

} // namespace

struct NativeKeys::Filters {
    AltF4Times altF4;
    KeysTypedBefore typedBefore;
};

NativeKeys::NativeKeys() : m_filters(std::make_unique<Filters>()) {
    QCoreApplication::instance()->installNativeEventFilter(&m_filters->altF4);
    QCoreApplication::instance()->installNativeEventFilter(&m_filters->typedBefore);
}

NativeKeys::~NativeKeys() {
    if (QCoreApplication* app = QCoreApplication::instance()) {
        app->removeNativeEventFilter(&m_filters->typedBefore);
        app->removeNativeEventFilter(&m_filters->altF4);
    }
}

// The time of the Alt+F4 that made this close, once; 0 for any other close.
quint64 NativeKeys::takeCloseKeyTime() {
    const quint64 time = m_filters->altF4.last;
    m_filters->altF4.last = 0;
    return time;
}

void NativeKeys::dropKeysTypedBefore() {
    // Message times are the tick count at input.
    m_filters->typedBefore.cutoff = GetTickCount();
    m_filters->typedBefore.armed = true;
}

} // namespace ui
