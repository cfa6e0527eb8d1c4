#include "system.h"

#include <QDir>
#include <QFileInfo>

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

QString lockFolder() {
    // The user's own temporary folder.
    const QString temporary = QDir::tempPath();
    return !temporary.isEmpty() && QFileInfo(temporary).isDir() ? temporary : QString();
}

} // namespace instance
