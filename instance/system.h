#pragma once

#include <QString>

namespace instance {

// Lets the program that is already running take the foreground when a second
// start asks it to come forward. Windows gives that right only to the process
// the user just started, which must pass it on; elsewhere there is nothing to do.
void allowRunningProgramToComeForward();

// True where a file that a process holds open cannot be deleted (Windows),
// so that a lock file that can be deleted was left by a holder that is gone.
// A POSIX file can be deleted while open.
bool lockGoesWithHolder();

// The user's private runtime folder, where the system has one the lock and
// the request file are better kept in than the temporary folder; else empty.
QString runtimeFolder();

} // namespace instance
