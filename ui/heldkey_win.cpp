#include "heldkey.h"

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

AltF4Times* altF4Times() {
    static AltF4Times* times = [] {
        auto* filter = new AltF4Times;
        QCoreApplication::instance()->installNativeEventFilter(filter);
        return filter;
    }();
    return times;
}

} // namespace

void watchInputTimes() {
    altF4Times();
}

// The time of the Alt+F4 that made this close, once; 0 for any other close.
quint64 currentInputTime() {
    AltF4Times* times = altF4Times();
    const quint64 time = times->last;
    times->last = 0;
    return time;
}

} // namespace ui
