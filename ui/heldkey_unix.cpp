#include "heldkey.h"

namespace ui {

void watchInputTimes() {}

// The window manager closes a window on Alt+F4 and tells no key's time.
quint64 currentInputTime() {
    return 0;
}

} // namespace ui
