#pragma once

// Shared by the count file's platform files; not part of its interface.

#include "runtimeerror.h"

#include <QByteArray>
#include <QFile>
#include <QString>

#include <filesystem>

namespace counter::countfile::detail {

[[noreturn]] void fail(runtime::ErrorNumber number, const QString& shownPath,
                       const QString& reason = QString());
[[noreturn]] void fail(runtime::ErrorNumber number, const std::filesystem::path& path,
                       const QString& reason = QString());
// A save's failure to open or write its new content; while the count file is
// being made, said as its folder's, which takes no new file, and why.
[[noreturn]] void failSaving(runtime::ErrorNumber number, const std::filesystem::path& path,
                             bool creating, const QString& reason);

// What stands at the count file's path, seen before it is replaced.
enum class Entry {
    Missing,
    File,
    ReadOnlyFile,
    HiddenFile, // hidden or system: not the user's count file to replace
    NoFile,     // a folder, a fifo, a dangling link, ...
};

Entry inspect(const std::filesystem::path& path); // per system

// What stands at the path, refusing what a save must not replace.
Entry replaceableEntry(const std::filesystem::path& path);

// The marks that keep a count file from use, as this system has them (only
// the read-only one on POSIX systems).
struct Marks {
    bool readOnly = false;
    bool hidden = false;
    bool system = false;
};
Marks marksOf(const std::filesystem::path& path); // per system
// The marks as the messages name them ("gizli ve salt okunur"); empty for none.
QString marksText(const Marks& marks);
// How to take those marks off on this system, said to the user (per system).
QString unmarkAdvice(const Marks& marks, const QString& shownPath);

// Why a file could not be opened for reading, where the cause may pass.
enum class ReadRefusal {
    Other,
    InUse,        // another program holds it (Windows)
    NoPermission, // the user may not read it
};

// Opens the file for reading; false with the system's reason, and where
// refusal is given, which kind of reason. Per system.
bool openForReading(QFile& file, const std::filesystem::path& path, QString& reason,
                    ReadRefusal* refusal = nullptr);

// How long a Windows save waits while another program holds the file (a
// virus scanner, an indexer, a backup tool): after the first try, up to
// `retries` more, the n-th after n times firstWaitMs, 1.4 s in all. Tests
// replace wait so that they need not sleep; null is the system's sleep.
struct RetryWaits {
    int retries = 10;
    int firstWaitMs = 25;
    void (*wait)(int milliseconds) = nullptr;
};
RetryWaits& retryWaits(); // Windows only

// The content of the file: the count text, then CR LF.
QByteArray lineFor(const QString& text);

// The name of a save's temporary file beside fileName: a dot, fileName,
// ".~dorvenya-save-" and twelve random characters of 0-9 and a-z. No editor,
// backup tool or person names a file so; start-up removes only this form.
QByteArray temporaryName(const QByteArray& fileName);
// Whether entryName is exactly such a name for fileName.
bool isTemporaryName(const QByteArray& entryName, const QByteArray& fileName);

} // namespace counter::countfile::detail
