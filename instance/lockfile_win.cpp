#include "lockfile.h"

#include <QDir>

#include <string>

#include <windows.h>

namespace instance {

namespace {

// Every handle on the lock shares reading and writing but not removal: while
// any start has it open, nobody removes or replaces it, and the holder's own
// removal waits until no other start has it open.
constexpr DWORD shareLock = FILE_SHARE_READ | FILE_SHARE_WRITE;
// The byte held: past any content, so that reading the note is never refused.
constexpr DWORD heldOffsetHigh = 1;
constexpr LONGLONG maxNoteSize = 4096;

std::wstring nativeName(const QString& path) {
    return QDir::toNativeSeparators(path).toStdWString();
}

HANDLE handleOf(long long handle) {
    return reinterpret_cast<HANDLE>(static_cast<intptr_t>(handle));
}

// Whether name is the file described by held: the same file on the same volume.
bool sameFile(const BY_HANDLE_FILE_INFORMATION& held, const std::wstring& name) {
    const HANDLE atPath = CreateFileW(
        name.c_str(), FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
        nullptr, OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (atPath == INVALID_HANDLE_VALUE)
        return false;
    BY_HANDLE_FILE_INFORMATION info;
    const bool same = GetFileInformationByHandle(atPath, &info) &&
                      info.dwVolumeSerialNumber == held.dwVolumeSerialNumber &&
                      info.nFileIndexHigh == held.nFileIndexHigh &&
                      info.nFileIndexLow == held.nFileIndexLow;
    CloseHandle(atPath);
    return same;
}

void writeNote(HANDLE file) {
    const QByteArray note = holderNote();
    DWORD written = 0;
    LARGE_INTEGER start{};
    if (!SetFilePointerEx(file, start, nullptr, FILE_BEGIN) || !SetEndOfFile(file) ||
        !WriteFile(file, note.constData(), DWORD(note.size()), &written, nullptr) ||
        written != DWORD(note.size()))
        qWarning("dorvenya: cannot write who holds the lock");
}

} // namespace

LockFile::LockFile(const QString& path, const Sharing& sharing)
    : m_path(path), m_sharing(sharing) {}

LockFile::~LockFile() {
    release(false);
}

LockFile::Take LockFile::take() {
    release(false);
    const std::wstring name = nativeName(m_path);
    bool made = false;
    bool writable = true;
    HANDLE file = CreateFileW(name.c_str(), GENERIC_READ | GENERIC_WRITE, shareLock, nullptr,
                              OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    DWORD error = file == INVALID_HANDLE_VALUE ? GetLastError() : ERROR_SUCCESS;
    if (error == ERROR_FILE_NOT_FOUND) {
        // Hidden from the start, as the system hides dot files elsewhere.
        file =
            CreateFileW(name.c_str(), GENERIC_READ | GENERIC_WRITE, shareLock, nullptr, CREATE_NEW,
                        FILE_ATTRIBUTE_HIDDEN | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
        if (file == INVALID_HANDLE_VALUE) {
            error = GetLastError();
            return error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS ? Take::Moved
                                                                               : Take::CannotMake;
        }
        made = true;
        error = ERROR_SUCCESS;
    } else if (error == ERROR_ACCESS_DENIED) {
        // A read-only mark (a backup or sync tool may set one): still held,
        // through a handle that only reads.
        writable = false;
        file = CreateFileW(name.c_str(), GENERIC_READ, shareLock, nullptr, OPEN_EXISTING,
                           FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
        error = file == INVALID_HANDLE_VALUE ? GetLastError() : ERROR_SUCCESS;
    }
    if (file == INVALID_HANDLE_VALUE) {
        switch (error) {
        case ERROR_SHARING_VIOLATION: // open elsewhere, sharing no writing: in use
            return Take::Held;
        case ERROR_FILE_NOT_FOUND:
            return Take::Moved;
        case ERROR_PATH_NOT_FOUND:
            return Take::CannotMake;
        default: // no right to it, a folder, or a file being removed
            return Take::CannotOpen;
        }
    }
    BY_HANDLE_FILE_INFORMATION info;
    if (!GetFileInformationByHandle(file, &info) || GetFileType(file) != FILE_TYPE_DISK ||
        (info.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT))) {
        CloseHandle(file);
        return Take::NotALockFile;
    }
    OVERLAPPED at{};
    at.OffsetHigh = heldOffsetHigh;
    if (!LockFileEx(file, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &at)) {
        error = GetLastError();
        CloseHandle(file);
        return error == ERROR_LOCK_VIOLATION || error == ERROR_IO_PENDING ? Take::Held
                                                                          : Take::CannotOpen;
    }
    if (!sameFile(info, name)) {
        CloseHandle(file);
        return Take::Moved;
    }
    m_handle = static_cast<long long>(reinterpret_cast<intptr_t>(file));
    // A left lock whose hidden mark was taken off is hidden again; its other
    // marks stay. Never through a second name: a hard link to another file
    // is neither marked nor emptied.
    if (!made && info.nNumberOfLinks == 1 && !(info.dwFileAttributes & FILE_ATTRIBUTE_HIDDEN))
        SetFileAttributesW(name.c_str(), (info.dwFileAttributes & ~FILE_ATTRIBUTE_NORMAL) |
                                             FILE_ATTRIBUTE_HIDDEN);
    const LONGLONG size = (LONGLONG(info.nFileSizeHigh) << 32) | info.nFileSizeLow;
    if (writable && info.nNumberOfLinks == 1 && size <= maxNoteSize)
        writeNote(file);
    return Take::Taken;
}

bool LockFile::isHeld() const {
    return m_handle != -1;
}

bool LockFile::stillAtPath() const {
    BY_HANDLE_FILE_INFORMATION info;
    return isHeld() && GetFileInformationByHandle(handleOf(m_handle), &info) &&
           sameFile(info, nativeName(m_path));
}

void LockFile::release(bool removeFile) {
    if (!isHeld())
        return;
    const bool ours = removeFile && stillAtPath();
    const HANDLE file = handleOf(m_handle);
    OVERLAPPED at{};
    at.OffsetHigh = heldOffsetHigh;
    UnlockFileEx(file, 0, 1, 0, &at);
    CloseHandle(file);
    m_handle = -1;
    // Only once closed, as no handle on it shares removal; a start that has
    // opened it meanwhile keeps it, and a read-only mark keeps it too: a
    // left lock is simply taken by the next start.
    if (ours)
        DeleteFileW(nativeName(m_path).c_str());
}

} // namespace instance
