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

} // namespace counter::countfile::detail
