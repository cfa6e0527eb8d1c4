#include "heldkey.h"

namespace ui {

void watchInputTimes() {}

// The window manager closes a window on Alt+F4 and tells no key's time.
quint64 currentInputTime() {
    return 0;
}

// Keys read later carry the X server's time: HeldKeys tells them apart.
void dropKeysTypedMeanwhile() {}

} // namespace ui
