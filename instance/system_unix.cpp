#include "system.h"

#include <QFile>

#include <sys/stat.h>
#include <unistd.h>

namespace instance {

// X11 and Wayland decide by the activation request itself.
void allowRunningProgramToComeForward() {}

bool lockGoesWithHolder() {
    return false;
}

QString runtimeFolder() {
    // The session's, where it has one: private, in memory and emptied at
    // logout, so the lock costs no disk sync (Qt syncs a lock file as it
    // writes it) and none outlives the session. Only if it is the user's own
    // and closed to others, as the desktop makes it.
    const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
    struct stat st;
    if (!runtime.isEmpty() && ::stat(runtime.constData(), &st) == 0 && S_ISDIR(st.st_mode) &&
        st.st_uid == ::geteuid() && (st.st_mode & 077) == 0)
        return QFile::decodeName(runtime);
    return {};
}

} // namespace instance
