#include "foreground.h"

#include <windows.h>

namespace instance {

void allowRunningProgramToComeForward() {
    // The running program's process id is not known here; any process may
    // take the foreground once, which only the next activation uses.
    AllowSetForegroundWindow(ASFW_ANY);
}

bool socketGoesWithHolder() {
    return true;
}

} // namespace instance
