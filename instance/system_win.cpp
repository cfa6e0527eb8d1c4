#include "system.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QList>

#include <string>
#include <vector>

#include <windows.h>

#include <lmcons.h>
#include <sddl.h>

namespace instance {

void allowRunningProgramToComeForward() {
    // The running program's process id is not known here; any process may
    // take the foreground once, which only the next activation uses.
    AllowSetForegroundWindow(ASFW_ANY);
}

QString realPath(const std::filesystem::path& countFile) {
    // Qt resolves links and short 8.3 names of what exists; a file not made
    // yet is named by its folder's real path. Names that differ only in case
    // name one file here, and so one lock beside it.
    const QFileInfo info(QString::fromStdWString(countFile.native()));
    QString real = info.canonicalFilePath();
    if (real.isEmpty()) {
        const QString folder = QFileInfo(info.absolutePath()).canonicalFilePath();
        // QDir joins without doubling the slash of a root folder such as C:/.
        real = QDir(folder.isEmpty() ? info.absolutePath() : folder).filePath(info.fileName());
    }
    return real;
}

namespace {

std::wstring nativeName(const QString& path) {
    return QDir::toNativeSeparators(path).toStdWString();
}

// The user's SID as text: the same user on any machine of a domain.
QString userId() {
    HANDLE token = nullptr;
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token))
        return {};
    DWORD size = 0;
    GetTokenInformation(token, TokenUser, nullptr, 0, &size);
    std::vector<BYTE> user(size ? size : 1);
    QString id;
    wchar_t* text = nullptr;
    if (GetTokenInformation(token, TokenUser, user.data(), size, &size) &&
        ConvertSidToStringSidW(reinterpret_cast<TOKEN_USER*>(user.data())->User.Sid, &text)) {
        id = QString::fromWCharArray(text);
        LocalFree(text);
    }
    CloseHandle(token);
    return id;
}

QString userName() {
    wchar_t name[UNLEN + 1];
    DWORD size = UNLEN + 1;
    return GetUserNameW(name, &size) ? QString::fromWCharArray(name) : QString();
}

} // namespace

bool appendRequest(const QString& path) {
    // Only the holder's file: a missing one means the holder is not watching
    // yet, or has just ended. Never through a link, nor into a file that has
    // another name too (a hard link to the count file).
    const HANDLE file =
        CreateFileW(nativeName(path).c_str(), FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE,
                    nullptr, OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return false;
    BY_HANDLE_FILE_INFORMATION info;
    DWORD written = 0;
    const bool sent =
        GetFileInformationByHandle(file, &info) && info.nNumberOfLinks == 1 &&
        !(info.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) &&
        GetFileType(file) == FILE_TYPE_DISK && WriteFile(file, "1", 1, &written, nullptr) &&
        written == 1;
    CloseHandle(file);
    return sent;
}

// Nothing to share here: a new file takes its folder's rights.
Sharing sharingFor(const QString&) {
    return {};
}

QByteArray holderNote() {
    return QByteArray::number(qulonglong(GetCurrentProcessId())) + '\n' + userName().toUtf8() +
           '\n' + userId().toUtf8() + '\n';
}

// Only the holder's note says whose it is. A note that a read-only lock kept
// from an earlier holder may name another user wrongly: the start then ends
// with its message, which loses nothing either.
Holder holderOf(const QString& lockPath, const QString&) {
    const HANDLE file = CreateFileW(nativeName(lockPath).c_str(), GENERIC_READ,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                    OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return {};
    char bytes[512];
    DWORD size = 0;
    const bool read = ReadFile(file, bytes, sizeof bytes, &size, nullptr);
    CloseHandle(file);
    if (!read)
        return {};
    const QList<QByteArray> lines = QByteArray(bytes, int(size)).split('\n');
    if (lines.size() < 3 || lines[2].isEmpty())
        return {};
    const QString id = QString::fromUtf8(lines[2]);
    if (id == userId())
        return {};
    return {true, QString::fromUtf8(lines[1])};
}

bool inUse(const QString& path) {
    // The holder keeps its request file open for writing and shares
    // writing, not only reading: a handle that shares only reading is then
    // refused.
    const HANDLE file = CreateFileW(nativeName(path).c_str(), GENERIC_READ, FILE_SHARE_READ,
                                    nullptr, OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return GetLastError() == ERROR_SHARING_VIOLATION;
    CloseHandle(file);
    return false;
}

void markRequestFile(QFile& file) {
    // Open, it cannot be removed here: a live holder's file is never lost.
    const std::wstring name = nativeName(file.fileName());
    const DWORD attributes = GetFileAttributesW(name.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES ||
        !SetFileAttributesW(name.c_str(),
                            (attributes & ~FILE_ATTRIBUTE_NORMAL) | FILE_ATTRIBUTE_HIDDEN))
        qWarning("dorvenya: cannot hide the request file");
}

void removeName(const QString& path) {
    const std::wstring name = nativeName(path);
    const HANDLE file = CreateFileW(
        name.c_str(), FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
        nullptr, OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return;
    BY_HANDLE_FILE_INFORMATION info;
    const bool known = GetFileInformationByHandle(file, &info);
    CloseHandle(file);
    if (!known || (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
        return;
    // A read-only mark would keep the name for good; it is taken off only
    // where it marks nothing but this name.
    if ((info.dwFileAttributes & FILE_ATTRIBUTE_READONLY) &&
        !(info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) && info.nNumberOfLinks == 1)
        SetFileAttributesW(name.c_str(), info.dwFileAttributes & ~FILE_ATTRIBUTE_READONLY);
    DeleteFileW(name.c_str());
}

// Nobody removes nor replaces a file here while it is open without sharing
// removal, as the holder's request file is.
bool stillAt(const QFile& file, const QString& path) {
    return file.isOpen() && GetFileAttributesW(nativeName(path).c_str()) != INVALID_FILE_ATTRIBUTES;
}

void closeAndRemove(QFile& file, const QString& path) {
    const bool ours = stillAt(file, path);
    file.close();
    if (ours)
        removeName(path);
}

} // namespace instance
