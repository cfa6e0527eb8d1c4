#pragma once

#include <QByteArray>
#include <QFile>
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

// Who may take the lock: whoever may write the count file. Where the count
// file or its folder is open to the group or to all for writing, so is the
// lock, and in the count file's group, whatever the umask of the start that
// made it. Unused on Windows, where a new file takes its folder's rights.
struct Sharing {
    unsigned mode = 0600;
    long long group = -1; // none to set
};
Sharing sharingFor(const QString& realCountFile);

// What a holder writes into its lock: its process, its user's name and its
// user's id (a number, or on Windows a SID), one a line. Only ever shown, or
// used to pick between two ways for a start to end that both lose nothing.
QByteArray holderNote();

// Who holds a lock that this start cannot take, as far as can be told.
struct Holder {
    bool otherUser = false; // another user's program, in another session
    QString user;           // that user's name, where known
};
// The owner of the request file that a live holder keeps says it where
// there is one (not on Windows); else the note in the lock.
Holder holderOf(const QString& lockPath, const QString& requestPath);

// Whether a live process holds the file at path as its lock (a lock or a
// marked request file) or, on Windows, has it open for writing; any user's,
// also where this user may not open the file. Never true of a missing file.
bool inUse(const QString& path);

// Adds one byte to the holder's request file: only to a regular file of the
// user's own, never through a link, and never waiting on whatever else may
// stand at the name.
bool appendRequest(const QString& path);

// The holder's own request file, just made: marked as in use for as long as
// it is open, so that a start can tell a live holder's from a left one, and
// on Windows hidden.
void markRequestFile(QFile& file);

// Removes what stands at the request file's name (the program's own name,
// which no person or other program gives a file): only the name, never
// through a link, and on Windows whatever marks it carries.
void removeName(const QString& path);

// Whether the open file is still the one at path (not removed nor replaced).
bool stillAt(const QFile& file, const QString& path);

// Closes the holder's request file and removes it, where it is still the
// file at path.
void closeAndRemove(QFile& file, const QString& path);

} // namespace instance
