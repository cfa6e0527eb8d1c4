#include "nativekeys.h"

namespace ui {

struct NativeKeys::Filters {};

NativeKeys::NativeKeys() = default;
NativeKeys::~NativeKeys() = default;

// The window manager closes a window on Alt+F4 and tells no key's time.
quint64 NativeKeys::takeCloseKeyTime() {
    return 0;
}

// Keys read later carry the X server's time: the keyboard tells them apart.
void NativeKeys::dropKeysTypedBefore() {}

} // namespace ui
