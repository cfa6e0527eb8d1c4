#include "foreground.h"

namespace instance {

// X11 and Wayland decide by the activation request itself.
void allowRunningProgramToComeForward() {}

bool socketGoesWithHolder() {
    return false;
}

} // namespace instance
