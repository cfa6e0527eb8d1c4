#include "runningmark.h"

#include <windows.h>

namespace runtime {

// A named mutex in the session's namespace: the setup opens it by name.
// Windows removes it with the last handle, so a killed program leaves no mark.
// The program's main window would not do: the help window can outlive it,
// with every file of the program still in use.
void markRunning() {
    static const wchar_t name[] = L"Local\\" DORVENYA_APP_ID L"-running";
    // Never closed: the handle goes with the process. A failure leaves the
    // program running unmarked, which the uninstaller still notices by the
    // files it cannot delete.
    CreateMutexW(nullptr, FALSE, name);
}

} // namespace runtime
