#pragma once

namespace instance {

// Lets the program that is already running take the foreground when a second
// start asks it to come forward. Windows gives that right only to the process
// the user just started, which must pass it on; elsewhere there is nothing to do.
void allowRunningProgramToComeForward();

// True where the holder's socket goes with its process (Windows' named
// pipes), so that a missing socket means a holder that is gone. A POSIX
// socket is a file that outlives a killed holder and that anyone may delete.
bool socketGoesWithHolder();

} // namespace instance
