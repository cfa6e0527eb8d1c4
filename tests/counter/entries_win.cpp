/*
 * Supplies the Windows side of entries: files marked with attributes, a file held open without
 * sharing, failing saves by holding the count file, and backdating. The open handles collect in
 * heldFiles, which makeOnThisSystem and failSaves both fill. release closes every handle and
 * resets the path's attributes so that clean-up can delete the entry.
 */
#include "entries.h"

#include <QFile>

#include <qt_windows.h>

namespace entries {

bool hasOnThisSystem(const QString& kind) {
    return kind == QLatin1String("hidden") || kind == QLatin1String("system") ||
           kind == QLatin1String("in-use") || kind == QLatin1String("hidden+system") ||
           kind == QLatin1String("readonly+hidden");
}

namespace {
QList<HANDLE> heldFiles;
} // namespace

bool makeOnThisSystem(const QString& kind, const QString& path, const QByteArray& content) {
    if (kind == QLatin1String("in-use")) {
        // Open in another program that shares it with no one, as an editor or
        // a virus scanner may hold it.
        QFile file(path);
        // The content is written and the file closed first. It is then reopened with share mode 0,
        // so any other open of the file fails with a sharing violation for as long as the handle
        // stays in heldFiles.
        if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size())
            return false;
        file.close();
        const HANDLE handle =
            CreateFileW(reinterpret_cast<const wchar_t*>(path.utf16()), GENERIC_READ, 0, nullptr,
                        OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (handle == INVALID_HANDLE_VALUE)
            return false;
        heldFiles.append(handle);
        return true;
    }
    // Each remaining kind maps to its attribute bits, and any unknown kind returns false before a
    // file is made.
    DWORD attribute = 0;
    if (kind == QLatin1String("hidden"))
        attribute = FILE_ATTRIBUTE_HIDDEN;
    else if (kind == QLatin1String("system"))
        attribute = FILE_ATTRIBUTE_SYSTEM;
    else if (kind == QLatin1String("hidden+system"))
        attribute = FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM;
    else if (kind == QLatin1String("readonly+hidden"))
        attribute = FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN;
    else
        return false;
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size())
        return false;
    file.close();
    // The attributes are set only after the content is written, because a read-only file could no
    // longer be opened for writing.
    return SetFileAttributesW(reinterpret_cast<const wchar_t*>(path.utf16()), attribute);
}

bool failSaves(const QString& path) {
    // Held sharing nothing: the new content cannot take the file's place.
    const HANDLE handle = CreateFileW(reinterpret_cast<const wchar_t*>(path.utf16()), GENERIC_READ,
                                      0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE)
        return false;
    heldFiles.append(handle);
    return true;
}

void release(const QString& path) {
    for (HANDLE handle : heldFiles)
        CloseHandle(handle);
    heldFiles.clear();
    // FILE_ATTRIBUTE_NORMAL clears read-only, hidden and system together. It is applied even to
    // entries that were never marked.
    SetFileAttributesW(reinterpret_cast<const wchar_t*>(path.utf16()), FILE_ATTRIBUTE_NORMAL);
}

} // namespace entries

namespace entries {

bool backdate(const QString& path, int seconds) {
    // Backup semantics let this open a folder as well, and opening the reparse point acts on a
    // link itself rather than on its target.
    const HANDLE handle =
        CreateFileW(reinterpret_cast<const wchar_t*>(path.utf16()), FILE_WRITE_ATTRIBUTES,
                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                    FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (handle == INVALID_HANDLE_VALUE)
        return false;
    FILETIME now;
    GetSystemTimeAsFileTime(&now);
    ULARGE_INTEGER t;
    t.LowPart = now.dwLowDateTime;
    t.HighPart = now.dwHighDateTime;
    // FILETIME counts in 100 ns ticks, so 60 seconds subtracts 600000000. Only the last-write time
    // is given, so the creation and access times stay as they were.
    t.QuadPart -= ULONGLONG(seconds) * 10000000ULL; // 100 ns units
    FILETIME then{t.LowPart, t.HighPart};
    const bool set = SetFileTime(handle, nullptr, nullptr, &then);
    CloseHandle(handle);
    return set;
}

} // namespace entries
