#include "entries.h"

#include <QFile>

#include <qt_windows.h>

namespace entries {

bool hasOnThisSystem(const QString& kind)
{
    return kind == QLatin1String("hidden") || kind == QLatin1String("system") || kind == QLatin1String("in-use");
}

namespace {
QList<HANDLE> heldFiles;
} // namespace

bool makeOnThisSystem(const QString& kind, const QString& path, const QByteArray& content)
{
    if (kind == QLatin1String("in-use")) {
        // Open in another program that shares it with no one, as an editor or
        // a virus scanner may hold it.
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size())
            return false;
        file.close();
        const HANDLE handle = CreateFileW(reinterpret_cast<const wchar_t*>(path.utf16()), GENERIC_READ, 0,
                                          nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (handle == INVALID_HANDLE_VALUE)
            return false;
        heldFiles.append(handle);
        return true;
    }
    DWORD attribute = 0;
    if (kind == QLatin1String("hidden"))
        attribute = FILE_ATTRIBUTE_HIDDEN;
    else if (kind == QLatin1String("system"))
        attribute = FILE_ATTRIBUTE_SYSTEM;
    else
        return false;
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size())
        return false;
    file.close();
    return SetFileAttributesW(reinterpret_cast<const wchar_t*>(path.utf16()), attribute);
}

void release(const QString& path)
{
    for (HANDLE handle : heldFiles)
        CloseHandle(handle);
    heldFiles.clear();
    SetFileAttributesW(reinterpret_cast<const wchar_t*>(path.utf16()), FILE_ATTRIBUTE_NORMAL);
}

} // namespace entries
