#pragma once

namespace runtime {

// Lets the setup and the uninstaller see that the program runs for this user
// on this machine, so that they ask for it to be closed before they touch its
// files. The mark lasts as long as the process, however it ends.
void markRunning();

} // namespace runtime
