#include "system.h"

#include <windows.h>

namespace instance {

void allowRunningProgramToComeForward() {
    // The running program's process id is not known here; any process may
    // take the foreground once, which only the next activation uses.
    AllowSetForegroundWindow(ASFW_ANY);
}

bool lockGoesWithHolder() {
    return true;
}

// Windows' temporary folder is the user's own already.
QString runtimeFolder() {
    return {};
}

} // namespace instance
