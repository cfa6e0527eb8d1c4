#pragma once

#include <QByteArray>
#include <QString>

#include <filesystem>

namespace instance {

// Lets the program that is already running take the foreground when a second
// start asks it to come forward. Windows gives that right only to the process
// the user just started, which must pass it on; elsewhere there is nothing to do.
void allowRunningProgramToComeForward();

// The folder of the lock and the request file: one where no other user can
// make names, the same for every start of the user's programs. Empty where
// there is none: the program then runs unguarded.
QString lockFolder();

// The count file's real path (links resolved; on Windows without regard to
// case) as bytes to hash: one count file, one key, however it is reached.
QByteArray realPathKey(const std::filesystem::path& countFile);

// Adds one byte to the holder's request file: only to a regular file of the
// user's own, never through a link, and never waiting on whatever else may
// stand at the name.
bool appendRequest(const QString& path);

// Marks the lock or the request file as one the session's cleaner of the
// runtime folder leaves alone (the sticky bit).
void keepFromCleaner(const QString& path);

// The holder keeps its open request file marked as in use, so that a start
// that finds the lock gone can still tell that a holder lives.
void markInUse(int fd);
bool requestFileInUse(const QString& path);

} // namespace instance
