#pragma once

#include <QString>

#include <filesystem>

namespace instance {

// Lets the program that is already running take the foreground when a second
// start asks it to come forward. Windows gives that right only to the process
// the user just started, which must pass it on; elsewhere there is nothing to do.
void allowRunningProgramToComeForward();

// The count file's real path (links resolved, and on Windows short names;
// a file not made yet is named by its folder's real path) as Qt names files.
// The guard's files sit beside it, so that every start on the file meets
// them, whatever its environment. Empty where Qt cannot name it (a folder
// name that is not valid in the system's encoding): the program then runs
// unguarded.
QString realPath(const std::filesystem::path& countFile);

// Adds one byte to the holder's request file: only to a regular file of the
// user's own, never through a link, and never waiting on whatever else may
// stand at the name.
bool appendRequest(const QString& path);

// Whether a live program holds the lock file open as its lock. A lock left
// behind that this user may not remove (another user's, in a shared folder)
// is then told from a holder's.
bool lockHeld(const QString& path);

// The holder keeps its open request file marked as in use, so that a start
// that finds the lock gone can still tell that a holder lives.
void markInUse(int fd);
bool requestFileInUse(const QString& path);

} // namespace instance
