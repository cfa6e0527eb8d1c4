#pragma once

#include <QByteArray>
#include <QString>

// Puts things at a count file's path for the tests: the kinds of entry that
// this system has (links and fifos on POSIX, hidden and system files on
// Windows), so that each table holds the rows its system can show.
namespace entries {

// Whether this system has the kind: "file", "empty", "folder", "readonly",
// "link-file", "link-undecodable" (a link to a file in a folder whose name is
// no valid UTF-8), "link-folder", "dangling", "fifo", "hidden", "system",
// "hidden+system", "readonly+hidden" (marks together, on Windows),
// "in-use" (held open by another program), "undecodable-name" (the system
// keeps file names as bytes, also those that are no valid UTF-8; only for
// has()), "other-owner" (a file of another
// user), "refusing-folder" (a folder in
// which no new file can be made).
bool has(const QString& kind);

// Makes an entry of the kind at path; a file or a link's target holds content.
// False where it could not be made.
bool make(const QString& kind, const QString& path, const QByteArray& content = "5\r\n");

// Sets the entry's modification time the given seconds into the past (the
// entry itself, not what a link points to).
bool backdate(const QString& path, int seconds);

// Makes saves of the count file at path fail once they have written the new
// content, until release(path): another program holds the file on Windows, a
// file size limit of 0 bytes elsewhere.
bool failSaves(const QString& path);

// Gives the path's entry back to the test's clean-up (clears attributes that
// would keep it).
void release(const QString& path);

} // namespace entries
