#pragma once

// Shared by the count file's platform files; not part of its interface.

#include "runtimeerror.h"

#include <QByteArray>
#include <QString>

namespace counter::countfile::detail {

[[noreturn]] void fail(runtime::ErrorNumber number, const QString& path, const QString& reason = QString());

// What stands at the count file's path, seen before it is replaced.
enum class Entry {
    Missing,
    File,
    ReadOnlyFile,
    HiddenFile, // hidden or system: not the user's count file to replace
    NoFile,     // a folder, a fifo, a dangling link, ...
};

Entry inspect(const QString& path); // per system

// What stands at the path, refusing what a save must not replace.
Entry replaceableEntry(const QString& path);

// The content of the file: the count text, then CR LF.
QByteArray lineFor(const QString& text);

// The name of a save's temporary file beside fileName: a dot, fileName, a
// dot and a random 64-bit number in base 36.
QByteArray temporaryName(const QByteArray& fileName);
// Whether entryName is such a name for fileName.
bool isTemporaryName(const QByteArray& entryName, const QByteArray& fileName);

} // namespace counter::countfile::detail
