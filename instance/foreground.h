#pragma once

namespace instance {

// Lets the program that is already running take the foreground when a second
// start asks it to come forward. Windows gives that right only to the process
// the user just started, which must pass it on; elsewhere there is nothing to do.
void allowRunningProgramToComeForward();

} // namespace instance
