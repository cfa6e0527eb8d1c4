#include "heldkey.h"

#include <windows.h>

namespace ui {

// The time of the message being handled: a close that Alt+F4 makes is sent
// while its key message is handled, and takes that message's time, on the
// clock Qt stamps key events with.
quint64 currentInputTime() {
    return quint64(quint32(GetMessageTime()));
}

} // namespace ui
