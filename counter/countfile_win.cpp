#include "countfile.h"
#include "countfile_p.h"

#include "runtimeerror.h"

#include <QDir>
#include <QFileInfo>

#include <qt_windows.h>

using runtime::ErrorNumber;

namespace counter::countfile {

using detail::Entry;
using detail::fail;

namespace {

const wchar_t* wide(const QString& path)
{
    return reinterpret_cast<const wchar_t*>(path.utf16());
}

// A Turkish phrase for a Windows error code, for descriptions.
QString windowsReason(DWORD code)
{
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
    const DWORD length = FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM
                                            | FORMAT_MESSAGE_IGNORE_INSERTS,
                                        nullptr, code, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
    const QString words = length ? QString::fromWCharArray(text, int(length)).trimmed() : QString();
    LocalFree(text);
    return words.isEmpty() ? QStringLiteral("sistem hatası %1").arg(code)
                           : QStringLiteral("sistem hatası %1: %2").arg(code).arg(words);
}

} // namespace

namespace detail {

Entry inspect(const QString& path)
{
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

} // namespace detail

bool exists(const QString& path)
{
    // Ordinary files only: hidden and system files do not count either.
    const Entry entry = detail::inspect(path);
    return entry == Entry::File || entry == Entry::ReadOnlyFile;
}

void removeLeftovers(const QString& path)
{
    const QFileInfo info(path);
    const QByteArray fileName = info.fileName().toUtf8();
    QDir folder = info.absoluteDir();
    const QStringList names = folder.entryList({QLatin1Char('.') + info.fileName() + QStringLiteral(".*")},
                                               QDir::Files | QDir::Hidden | QDir::System);
    for (const QString& name : names) {
        if (detail::isTemporaryName(name.toUtf8(), fileName))
            DeleteFileW(wide(QDir::toNativeSeparators(folder.filePath(name))));
    }
}

// Qt 6.4's QSaveFile::commit() ignores a failed flush to disk, so the save
// uses the system's calls, each one checked.
struct Rewrite::Temporary {
    QString name; // beside the count file, so that the move stays on one volume
    HANDLE handle = INVALID_HANDLE_VALUE;
};

Rewrite::Rewrite(const QString& path, Mode mode) : m_path(path), m_mode(mode) {}

Rewrite::~Rewrite()
{
    discard();
}

void Rewrite::discard()
{
    if (!m_temp)
        return;
    if (m_temp->handle != INVALID_HANDLE_VALUE)
        CloseHandle(m_temp->handle);
    DeleteFileW(wide(m_temp->name));
    m_temp.reset();
}

void Rewrite::open()
{
    const Entry entry = detail::replaceableEntry(m_path);
    if (m_mode == Mode::CreateNew && entry != Entry::Missing)
        fail(ErrorNumber::CountFileNotWritable, m_path, windowsReason(ERROR_FILE_EXISTS));

    const QFileInfo info(m_path);
    auto temp = std::make_unique<Temporary>();
    DWORD error = ERROR_FILE_EXISTS;
    for (int attempt = 0; attempt < 16 && error == ERROR_FILE_EXISTS; ++attempt) {
        temp->name = info.absolutePath() + QLatin1Char('/')
            + QString::fromUtf8(detail::temporaryName(info.fileName().toUtf8()));
        temp->name = QDir::toNativeSeparators(temp->name);
        temp->handle = CreateFileW(wide(temp->name), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                   FILE_ATTRIBUTE_NORMAL, nullptr);
        error = temp->handle == INVALID_HANDLE_VALUE ? GetLastError() : ERROR_SUCCESS;
    }
    if (temp->handle == INVALID_HANDLE_VALUE)
        fail(ErrorNumber::CountFileNotWritable, m_path, windowsReason(error));
    m_temp = std::move(temp);
}

void Rewrite::writeAndCommit(const QByteArray& content)
{
    Temporary& temp = *m_temp;
    const auto failWith = [this](DWORD error) {
        discard();
        fail(ErrorNumber::CountFileWriteFailed, m_path, windowsReason(error));
    };

    qsizetype written = 0;
    while (written < content.size()) {
        DWORD n = 0;
        if (!WriteFile(temp.handle, content.constData() + written, DWORD(content.size() - written), &n, nullptr))
            failWith(GetLastError());
        if (n == 0)
            failWith(ERROR_WRITE_FAULT);
        written += n;
    }
    if (!FlushFileBuffers(temp.handle))
        failWith(GetLastError());
    const HANDLE handle = temp.handle;
    temp.handle = INVALID_HANDLE_VALUE;
    if (!CloseHandle(handle))
        failWith(GetLastError());
    // Write-through: the call returns once the new name is on disk.
    const DWORD flags = MOVEFILE_WRITE_THROUGH | (m_mode == Mode::Replace ? MOVEFILE_REPLACE_EXISTING : 0);
    if (!MoveFileExW(wide(temp.name), wide(QDir::toNativeSeparators(m_path)), flags))
        failWith(GetLastError());
    m_temp.reset();
}

} // namespace counter::countfile
