#include "countfile.h"
#include "countfile_p.h"

#include "runtimeerror.h"

#include <QDir>

// The system's own header first: the others take its types.
#include <qt_windows.h>

#include <aclapi.h>
#include <fcntl.h>
#include <io.h>

#include <QStringList>

#include <functional>
#include <vector>

using runtime::ErrorNumber;

namespace counter::countfile {

using detail::Entry;
using detail::fail;

namespace {

const wchar_t* wide(const std::filesystem::path& path) {
    return path.c_str();
}

// What another program's handle on the file makes fail for a moment: a virus
// scanner, a search indexer or a backup tool that has it open. Access denied
// is also what a file's own attributes or a folder's rights give: callers
// tell those apart.
bool heldByAnother(DWORD error) {
    return error == ERROR_SHARING_VIOLATION || error == ERROR_LOCK_VIOLATION ||
           error == ERROR_ACCESS_DENIED;
}

// Runs attempt (ERROR_SUCCESS or the system's error) again while it fails as
// another program's handle makes it fail and mayBeHeld agrees, within the
// bound of detail::retryWaits().
template <typename Attempt, typename MayBeHeld>
DWORD tryWhileHeld(Attempt attempt, MayBeHeld mayBeHeld) {
    const detail::RetryWaits& waits = detail::retryWaits();
    DWORD error = attempt();
    for (int n = 1;
         n <= waits.retries && error != ERROR_SUCCESS && heldByAnother(error) && mayBeHeld(error);
         ++n) {
        const int ms = waits.firstWaitMs * n;
        if (waits.wait)
            waits.wait(ms);
        else
            Sleep(DWORD(ms));
        error = attempt();
    }
    return error;
}

DWORD tryWhileHeld(const std::function<DWORD()>& attempt) {
    return tryWhileHeld(attempt, [](DWORD) { return true; });
}

// A Turkish phrase for a Windows error code, for descriptions.
QString windowsReason(DWORD code) {
    switch (code) {
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
        return QStringLiteral("diskte yer kalmadı");
    case ERROR_ACCESS_DENIED:
        return QStringLiteral("erişim izni yok");
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
        return QStringLiteral("dosya başka bir program tarafından kullanılıyor");
    case ERROR_WRITE_PROTECT:
        return QStringLiteral("disk yazmaya karşı korumalı");
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_DRIVE:
        return QStringLiteral("klasör bulunamadı");
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS:
        return QStringLiteral("dosya zaten var");
    case ERROR_CRC:
    case ERROR_IO_DEVICE:
    case ERROR_GEN_FAILURE:
        return QStringLiteral("giriş/çıkış hatası");
    case ERROR_SUCCESS:
        return QStringLiteral("bilinmeyen hata");
    default:
        break;
    }
    wchar_t* text = nullptr;
    const DWORD length = FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, code, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
    const QString words = length ? QString::fromWCharArray(text, int(length)).trimmed() : QString();
    LocalFree(text);
    return words.isEmpty() ? QStringLiteral("sistem hatası %1").arg(code)
                           : QStringLiteral("sistem hatası %1: %2").arg(code).arg(words);
}

} // namespace

QString displayPath(const std::filesystem::path& path) {
    return QDir::toNativeSeparators(QString::fromStdWString(path.native()));
}

std::filesystem::path pathFromText(const QString& text) {
    return QDir::toNativeSeparators(text).toStdWString();
}

namespace detail {

RetryWaits& retryWaits() {
    static RetryWaits waits;
    return waits;
}

Entry inspect(const std::filesystem::path& path) {
    const DWORD attributes = GetFileAttributesW(wide(path));
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        const DWORD error = GetLastError();
        return (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND) ? Entry::Missing
                                                                                : Entry::NoFile;
    }
    if (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE))
        return Entry::NoFile;
    if (attributes & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM))
        return Entry::HiddenFile;
    return (attributes & FILE_ATTRIBUTE_READONLY) ? Entry::ReadOnlyFile : Entry::File;
}

Marks marksOf(const std::filesystem::path& path) {
    Marks marks;
    const DWORD attributes = GetFileAttributesW(wide(path));
    if (attributes == INVALID_FILE_ATTRIBUTES)
        return marks;
    marks.readOnly = attributes & FILE_ATTRIBUTE_READONLY;
    marks.hidden = attributes & FILE_ATTRIBUTE_HIDDEN;
    marks.system = attributes & FILE_ATTRIBUTE_SYSTEM;
    return marks;
}

// The file's Properties box has "Salt okunur" and "Gizli" boxes but none for
// the system mark, which only attrib takes off; attrib also refuses to take
// off one of the hidden and system marks while leaving the other, so the
// command names every mark the file has.
QString unmarkAdvice(const Marks& marks, const QString& shownPath) {
    QStringList letters;
    QStringList boxes;
    if (marks.readOnly) {
        letters << QStringLiteral("-r");
        boxes << QStringLiteral("\"Salt okunur\"");
    }
    if (marks.hidden) {
        letters << QStringLiteral("-h");
        boxes << QStringLiteral("\"Gizli\"");
    }
    if (marks.system)
        letters << QStringLiteral("-s");
    if (letters.isEmpty())
        return QString();
    const QString command =
        QStringLiteral("attrib %1 \"%2\"").arg(letters.join(QLatin1Char(' ')), shownPath);
    if (marks.system) {
        return QStringLiteral("Dosyanın özelliklerinde sistem dosyası işareti için bir kutu yok: "
                              "komut isteminde "
                              "%1 komutunu çalıştırın")
            .arg(command);
    }
    const QString where = boxes.size() > 1 ? QStringLiteral("%1 kutularındaki işaretleri")
                                           : QStringLiteral("%1 kutusundaki işareti");
    return QStringLiteral(
               "Dosyanın özelliklerinde %1 kaldırın ya da komut isteminde %2 komutunu çalıştırın")
        .arg(where.arg(boxes.join(QStringLiteral(" ve "))), command);
}

bool openForReading(QFile& file, const std::filesystem::path& path, QString& reason,
                    ReadRefusal* refusal) {
    // Sharing deletion too: a rename that has just put the file in place
    // (another start's copy, a save) holds it with delete access for a moment.
    // Other holders are waited for as a save waits for them.
    HANDLE handle = INVALID_HANDLE_VALUE;
    const DWORD error = tryWhileHeld([&] {
        handle = CreateFileW(wide(path), GENERIC_READ,
                             FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                             OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
        return handle == INVALID_HANDLE_VALUE ? GetLastError() : DWORD(ERROR_SUCCESS);
    });
    if (handle == INVALID_HANDLE_VALUE) {
        reason = windowsReason(error);
        if (refusal) {
            if (error == ERROR_SHARING_VIOLATION || error == ERROR_LOCK_VIOLATION)
                *refusal = ReadRefusal::InUse;
            else if (error == ERROR_ACCESS_DENIED)
                *refusal = ReadRefusal::NoPermission;
            else
                *refusal = ReadRefusal::Other;
        }
        return false;
    }
    const int descriptor =
        _open_osfhandle(reinterpret_cast<intptr_t>(handle), _O_RDONLY | _O_BINARY);
    if (descriptor == -1) {
        CloseHandle(handle);
        reason = windowsReason(ERROR_INVALID_HANDLE);
        return false;
    }
    if (!file.open(descriptor, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        _close(descriptor);
        reason = file.errorString();
        return false;
    }
    return true;
}

} // namespace detail

bool exists(const std::filesystem::path& path) {
    // Ordinary files only: hidden and system files do not count either.
    const Entry entry = detail::inspect(path);
    return entry == Entry::File || entry == Entry::ReadOnlyFile;
}

namespace {

// The process's user and the owner its new files get (an administrator's may
// be the Administrators group).
class ProcessOwners {
  public:
    ProcessOwners() {
        HANDLE token = nullptr;
        if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token))
            return;
        m_user = information(token, TokenUser);
        m_owner = information(token, TokenOwner);
        CloseHandle(token);
    }

    bool owns(PSID sid) const {
        if (!sid || !IsValidSid(sid))
            return false;
        if (m_user.size() >= sizeof(TOKEN_USER) &&
            EqualSid(sid, reinterpret_cast<const TOKEN_USER*>(m_user.data())->User.Sid))
            return true;
        return m_owner.size() >= sizeof(TOKEN_OWNER) &&
               EqualSid(sid, reinterpret_cast<const TOKEN_OWNER*>(m_owner.data())->Owner);
    }

  private:
    static std::vector<BYTE> information(HANDLE token, TOKEN_INFORMATION_CLASS kind) {
        DWORD size = 0;
        GetTokenInformation(token, kind, nullptr, 0, &size);
        std::vector<BYTE> buffer(size);
        if (size == 0 || !GetTokenInformation(token, kind, buffer.data(), size, &size))
            buffer.clear();
        return buffer;
    }

    std::vector<BYTE> m_user;
    std::vector<BYTE> m_owner;
};

// Removes the file at path if it is a leftover: a file (no folder, no link),
// owned by this user, last written long enough ago that no save, of this user
// or of another on a shared drive, can still be writing it. Checked and
// removed through one handle, so that nothing put there meanwhile goes.
void removeIfLeftover(const std::filesystem::path& path, const ProcessOwners& owners) {
    const HANDLE handle =
        CreateFileW(wide(path), DELETE | READ_CONTROL | FILE_READ_ATTRIBUTES,
                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                    FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (handle == INVALID_HANDLE_VALUE)
        return;
    BY_HANDLE_FILE_INFORMATION info{};
    PSID owner = nullptr;
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    bool leftover =
        GetFileInformationByHandle(handle, &info) &&
        !(info.dwFileAttributes &
          (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DEVICE));
    if (leftover) {
        FILETIME now;
        GetSystemTimeAsFileTime(&now);
        const auto ticks = [](const FILETIME& t) {
            return (ULONGLONG(t.dwHighDateTime) << 32) | t.dwLowDateTime;
        };
        // A time ahead of the clock is no proof of age either.
        leftover =
            ticks(now) >= ticks(info.ftLastWriteTime) &&
            ticks(now) - ticks(info.ftLastWriteTime) >= ULONGLONG(leftoverAgeSeconds) * 10000000ULL;
    }
    if (leftover) {
        leftover = GetSecurityInfo(handle, SE_FILE_OBJECT, OWNER_SECURITY_INFORMATION, &owner,
                                   nullptr, nullptr, nullptr, &descriptor) == ERROR_SUCCESS &&
                   owners.owns(owner);
    }
    if (leftover) {
        FILE_DISPOSITION_INFO disposition{};
        disposition.DeleteFile = TRUE;
        SetFileInformationByHandle(handle, FileDispositionInfo, &disposition, sizeof disposition);
    }
    if (descriptor)
        LocalFree(descriptor);
    CloseHandle(handle);
}

} // namespace

void removeLeftovers(const std::filesystem::path& path) {
    const std::filesystem::path folder = path.parent_path();
    const std::wstring fileName = path.filename().native();
    const QByteArray fileNameText = QString::fromStdWString(fileName).toUtf8();
    const std::filesystem::path pattern = folder / (L"." + fileName + L".~dorvenya-save-*");
    WIN32_FIND_DATAW found;
    const HANDLE search = FindFirstFileW(wide(pattern), &found);
    if (search == INVALID_HANDLE_VALUE)
        return;
    const ProcessOwners owners;
    do {
        // The pattern also matches short names: the whole name decides.
        if (detail::isTemporaryName(QString::fromWCharArray(found.cFileName).toUtf8(),
                                    fileNameText))
            removeIfLeftover(folder / found.cFileName, owners);
    } while (FindNextFileW(search, &found));
    FindClose(search);
}

// Qt 6.4's QSaveFile::commit() ignores a failed flush to disk, so the save
// uses the system's calls, each one checked.
struct Rewrite::Temporary {
    std::filesystem::path name; // beside the count file, so that the move stays on one volume
    HANDLE handle = INVALID_HANDLE_VALUE;
    // Rewritten in place: handle is the count file itself, and old its
    // content as it was (while small enough to keep), to put back if a
    // write fails.
    bool inPlace = false;
    bool oldKept = false;
    QByteArray old;
};

namespace {

// A count file larger than this is not kept in memory for putting back.
constexpr LONGLONG maxKeptBytes = 1024 * 1024;

// Writes all of content at offset 0; ERROR_SUCCESS or the system's error.
DWORD writeAllAtStart(HANDLE handle, const QByteArray& content) {
    LARGE_INTEGER start{};
    if (!SetFilePointerEx(handle, start, nullptr, FILE_BEGIN))
        return GetLastError();
    qsizetype written = 0;
    while (written < content.size()) {
        DWORD n = 0;
        if (!WriteFile(handle, content.constData() + written, DWORD(content.size() - written), &n,
                       nullptr))
            return GetLastError();
        if (n == 0)
            return ERROR_WRITE_FAULT;
        written += n;
    }
    return ERROR_SUCCESS;
}

// Cuts the file at length; ERROR_SUCCESS or the system's error.
DWORD cutAt(HANDLE handle, qsizetype length) {
    LARGE_INTEGER end{};
    end.QuadPart = length;
    if (!SetFilePointerEx(handle, end, nullptr, FILE_BEGIN) || !SetEndOfFile(handle))
        return GetLastError();
    return ERROR_SUCCESS;
}

} // namespace

void Rewrite::DropTemporary::operator()(Temporary* temp) const {
    delete temp;
}

void Rewrite::discard() {
    if (!m_temp)
        return;
    if (m_temp->handle != INVALID_HANDLE_VALUE)
        CloseHandle(m_temp->handle);
    // A scanner may be looking at the new file, too. In place there is none.
    const std::filesystem::path& name = m_temp->name;
    if (!name.empty())
        tryWhileHeld(
            [&name] { return DeleteFileW(wide(name)) ? DWORD(ERROR_SUCCESS) : GetLastError(); });
    m_temp.reset();
}

void Rewrite::open() {
    const Entry entry = detail::replaceableEntry(m_path);
    if (m_mode == Mode::CreateNew && entry != Entry::Missing)
        fail(ErrorNumber::CountFileNotWritable, m_path, windowsReason(ERROR_FILE_EXISTS));

    const std::filesystem::path folder = m_path.parent_path();
    const QByteArray fileName = QString::fromStdWString(m_path.filename().native()).toUtf8();
    auto temp = std::make_unique<Temporary>();
    // Hidden from the moment it is made, as the dot in its name hides it
    // elsewhere: a save cut off before its move leaves nothing in the
    // user's view of the folder.
    const DWORD error = tryWhileHeld(
        [&] {
            DWORD result = ERROR_FILE_EXISTS;
            for (int attempt = 0; attempt < 16 && result == ERROR_FILE_EXISTS; ++attempt) {
                temp->name =
                    folder / QString::fromUtf8(detail::temporaryName(fileName)).toStdWString();
                temp->handle = CreateFileW(wide(temp->name), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                           FILE_ATTRIBUTE_HIDDEN, nullptr);
                result =
                    temp->handle == INVALID_HANDLE_VALUE ? GetLastError() : DWORD(ERROR_SUCCESS);
            }
            return result;
        },
        // A new name refused access is the folder's rights, not a holder.
        [](DWORD e) { return e != ERROR_ACCESS_DENIED; });
    if (temp->handle == INVALID_HANDLE_VALUE) {
        if (error == ERROR_SHARING_VIOLATION || error == ERROR_LOCK_VIOLATION)
            fail(ErrorNumber::CountFileInUse, m_path);
        // A count file that may be written, in a folder that takes no new
        // file: the file itself is rewritten (see writeInPlace).
        if (m_mode == Mode::Replace && entry == Entry::File && error == ERROR_ACCESS_DENIED) {
            temp->name.clear();
            temp->inPlace = true;
            const DWORD opened = tryWhileHeld([&] {
                temp->handle =
                    CreateFileW(wide(m_path), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ,
                                nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
                return temp->handle == INVALID_HANDLE_VALUE ? GetLastError() : DWORD(ERROR_SUCCESS);
            });
            if (temp->handle == INVALID_HANDLE_VALUE) {
                if (opened == ERROR_SHARING_VIOLATION || opened == ERROR_LOCK_VIOLATION)
                    fail(ErrorNumber::CountFileInUse, m_path);
                detail::failSaving(ErrorNumber::CountFileNotWritable, m_path, false,
                                   windowsReason(opened));
            }
            LARGE_INTEGER size{};
            if (GetFileSizeEx(temp->handle, &size) && size.QuadPart <= maxKeptBytes) {
                temp->old.resize(qsizetype(size.QuadPart));
                DWORD got = 0;
                temp->oldKept = ReadFile(temp->handle, temp->old.data(), DWORD(temp->old.size()),
                                         &got, nullptr) &&
                                got == DWORD(temp->old.size());
            }
            m_inPlaceReason = windowsReason(error);
            m_inPlaceFolder = displayPath(folder.empty() ? std::filesystem::path(L".") : folder);
            m_temp.reset(temp.release());
            return;
        }
        detail::failSaving(ErrorNumber::CountFileNotWritable, m_path, m_mode == Mode::CreateNew,
                           windowsReason(error));
    }
    m_temp.reset(temp.release());
}

void Rewrite::writeAndCommit(const QByteArray& content) {
    if (m_temp->inPlace) {
        writeInPlace(content);
        return;
    }
    Temporary& temp = *m_temp;
    const auto failWith = [this](DWORD error) {
        discard();
        detail::failSaving(ErrorNumber::CountFileWriteFailed, m_path, m_mode == Mode::CreateNew,
                           windowsReason(error));
    };

    qsizetype written = 0;
    while (written < content.size()) {
        DWORD n = 0;
        if (!WriteFile(temp.handle, content.constData() + written, DWORD(content.size() - written),
                       &n, nullptr))
            failWith(GetLastError());
        if (n == 0)
            failWith(ERROR_WRITE_FAULT);
        written += n;
    }
    if (!FlushFileBuffers(temp.handle))
        failWith(GetLastError());
    // Shown as a plain file once it is the count file. A cut here leaves a
    // plain leftover, which the next start removes as any other.
    FILE_BASIC_INFO basic{};
    basic.FileAttributes = FILE_ATTRIBUTE_ARCHIVE;
    if (!SetFileInformationByHandle(temp.handle, FileBasicInfo, &basic, sizeof basic))
        failWith(GetLastError());
    const HANDLE handle = temp.handle;
    temp.handle = INVALID_HANDLE_VALUE;
    if (!CloseHandle(handle))
        failWith(GetLastError());
    // Write-through: the call returns once the new name is on disk. The count
    // is on the screen already while another program's handle makes it wait.
    const DWORD flags =
        MOVEFILE_WRITE_THROUGH | (m_mode == Mode::Replace ? MOVEFILE_REPLACE_EXISTING : 0);
    const DWORD error = tryWhileHeld(
        [&] {
            return MoveFileExW(wide(temp.name), wide(m_path), flags) ? DWORD(ERROR_SUCCESS)
                                                                     : GetLastError();
        },
        [this](DWORD e) {
            // Made read-only, hidden or a folder meanwhile: no holder to wait for.
            return e != ERROR_ACCESS_DENIED || detail::inspect(m_path) == Entry::File ||
                   detail::inspect(m_path) == Entry::Missing;
        });
    if (error != ERROR_SUCCESS) {
        discard();
        if (error == ERROR_ACCESS_DENIED && m_mode == Mode::Replace)
            detail::replaceableEntry(m_path); // the file's own refusal, with its own error
        if (heldByAnother(error))
            fail(ErrorNumber::CountFileInUse, m_path);
        failWith(error);
    }
    m_temp.reset();
}

// The whole line at the start in one write, so that the first line is the new
// count at once; then flushed, cut to its length (the old line's surplus had
// fallen on a later line) and flushed again. A kill between two steps leaves
// the old count or the new one in the first field.
void Rewrite::writeInPlace(const QByteArray& content) {
    Temporary& temp = *m_temp;
    const auto putBackAndFail = [this, &temp](DWORD error) {
        // Whatever part of the new line went in is taken back out.
        if (temp.oldKept && writeAllAtStart(temp.handle, temp.old) == ERROR_SUCCESS &&
            cutAt(temp.handle, temp.old.size()) == ERROR_SUCCESS)
            FlushFileBuffers(temp.handle);
        discard();
        detail::fail(ErrorNumber::CountFileWriteFailed, m_path, windowsReason(error));
    };
    if (const DWORD error = writeAllAtStart(temp.handle, content))
        putBackAndFail(error);
    if (!FlushFileBuffers(temp.handle))
        putBackAndFail(GetLastError());
    if (const DWORD error = cutAt(temp.handle, content.size()))
        putBackAndFail(error);
    // The new count is the whole file now; only its length may not be on disk.
    const DWORD flushed = FlushFileBuffers(temp.handle) ? DWORD(ERROR_SUCCESS) : GetLastError();
    const DWORD closed = CloseHandle(temp.handle) ? DWORD(ERROR_SUCCESS) : GetLastError();
    temp.handle = INVALID_HANDLE_VALUE;
    m_temp.reset();
    if (flushed != ERROR_SUCCESS || closed != ERROR_SUCCESS)
        fail(ErrorNumber::CountFileFolderSyncFailed, m_path,
             windowsReason(flushed ? flushed : closed));
}

} // namespace counter::countfile
