#include "countfile.h"

#include "conversion.h"
#include "runtimeerror.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QIODevice>
#include <QRandomGenerator>

#include <cerrno>

#ifdef Q_OS_WIN
#include <qt_windows.h>
#else
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

using runtime::ErrorNumber;
using runtime::makeError;
using runtime::RuntimeErrorException;

namespace counter::countfile {

namespace {

[[noreturn]] void fail(ErrorNumber number, const QString& path, const QString& reason = QString())
{
    throw RuntimeErrorException(makeError(number, QDir::toNativeSeparators(path), reason));
}

// errno when the failing call left one, else Qt's own words.
QString reasonFor(int errnoValue, const QFileDevice& file)
{
    return errnoValue != 0 ? runtime::systemReason(errnoValue) : file.errorString();
}

enum class Entry { Missing, File, ReadOnlyFile, NoFile };

// What stands at the count file's path, seen before it is replaced.
Entry inspect(const QString& path)
{
#ifdef Q_OS_WIN
    const DWORD attributes = GetFileAttributesW(reinterpret_cast<const wchar_t*>(path.utf16()));
    if (attributes == INVALID_FILE_ATTRIBUTES)
        return Entry::Missing;
    if (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE))
        return Entry::NoFile;
    return (attributes & FILE_ATTRIBUTE_READONLY) ? Entry::ReadOnlyFile : Entry::File;
#else
    const QByteArray native = QFile::encodeName(path);
    struct stat entry {};
    if (::lstat(native.constData(), &entry) != 0)
        return Entry::Missing;
    struct stat target {};
    if (::stat(native.constData(), &target) != 0 || !S_ISREG(target.st_mode))
        return Entry::NoFile; // a folder, a fifo, a dangling link, ...
    // No write bit at all is the read-only mark a user sets; root passes
    // access(), so the bits are checked as well. access() also catches an
    // immutable file and a read-only file system.
    if ((target.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0 || ::access(native.constData(), W_OK) != 0)
        return Entry::ReadOnlyFile;
    return Entry::File;
#endif
}

// What stands at the path, refusing what a save must not replace.
Entry replaceableEntry(const QString& path)
{
    const Entry entry = inspect(path);
    if (entry == Entry::NoFile)
        fail(ErrorNumber::CountFileNotRegular, path);
    if (entry == Entry::ReadOnlyFile)
        fail(ErrorNumber::CountFileReadOnly, path);
    return entry;
}

#ifndef Q_OS_WIN
// Syncs the folder that holds path, so that the new name survives a power
// cut. Returns 0 or the system's error number.
int syncFolderOf(const QString& path)
{
    const QString folder = QFileInfo(QFileInfo(path).canonicalFilePath()).absolutePath();
    const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return errno;
    const int result = ::fsync(fd) == 0 ? 0 : errno;
    ::close(fd);
    // Some file systems cannot sync a folder; that is no fault of the save.
    return (result == EINVAL || result == ENOTSUP) ? 0 : result;
}
#endif

} // namespace

bool exists(const QString& path)
{
#ifdef Q_OS_WIN
    // Ordinary files only: hidden and system files do not count either.
    const DWORD attributes = GetFileAttributesW(reinterpret_cast<const wchar_t*>(path.utf16()));
    return attributes != INVALID_FILE_ATTRIBUTES
        && !(attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE | FILE_ATTRIBUTE_HIDDEN
                           | FILE_ATTRIBUTE_SYSTEM));
#else
    struct stat st {};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 && S_ISREG(st.st_mode);
#endif
}

void create(const QString& path)
{
    Rewrite rewrite(path);
    rewrite.open();
    rewrite.writeLineAndCommit(runtime::integerToText(0));
}

QString readFirstField(const QString& path)
{
    QFile file(path);
    errno = 0;
    if (!file.open(QIODevice::ReadOnly))
        fail(ErrorNumber::CountFileNotReadable, path, reasonFor(errno, file));
    return readFirstField(file, path);
}

QString readFirstField(QIODevice& device, const QString& pathForErrors)
{
    // Windows editors put a byte order mark before a hand-edited number.
    if (device.peek(3) == QByteArrayLiteral("\xEF\xBB\xBF"))
        device.skip(3);

    QByteArray field;
    bool inField = false; // past the leading blanks
    bool ended = false;   // met a comma or a line end
    char chunk[4096];
    while (!ended) {
        const qint64 got = device.read(chunk, sizeof chunk);
        if (got < 0)
            fail(ErrorNumber::CountFileNotReadable, pathForErrors, device.errorString());
        if (got == 0)
            break;
        for (qint64 i = 0; i < got; ++i) {
            const char c = chunk[i];
            if (!inField) {
                if (c == ' ' || c == '\t')
                    continue;
                inField = true;
            }
            if (c == ',' || c == '\r' || c == '\n') {
                ended = true;
                break;
            }
            if (field.size() >= maxFieldBytes)
                fail(ErrorNumber::CountFileFieldTooLong, pathForErrors);
            field.append(c);
        }
    }
    if (!inField)
        fail(ErrorNumber::CountFileEmpty, pathForErrors);
    return QString::fromUtf8(field);
}

Rewrite::Rewrite(const QString& path) : m_path(path) {}

#ifdef Q_OS_WIN

Rewrite::~Rewrite()
{
    // An unfinished rewrite removes its temporary file; the old one stays.
    if (m_file.isOpen())
        m_file.cancelWriting();
}

void Rewrite::open()
{
    replaceableEntry(m_path);
    m_file.setFileName(m_path);
    errno = 0;
    // Unbuffered: Qt 6.4's commit() ignores a failed flush of its buffer
    // and would put an empty file in place.
    if (!m_file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        fail(ErrorNumber::CountFileNotWritable, m_path, reasonFor(errno, m_file));
}

void Rewrite::writeLineAndCommit(const QString& text)
{
    const QByteArray line = text.toUtf8() + QByteArrayLiteral("\r\n");
    errno = 0;
    if (m_file.write(line) != line.size()) {
        const int e = errno;
        m_file.cancelWriting();
        fail(ErrorNumber::CountFileWriteFailed, m_path, reasonFor(e, m_file));
    }
    // commit() flushes the file's buffers to disk before it replaces the old file.
    errno = 0;
    if (!m_file.commit())
        fail(ErrorNumber::CountFileWriteFailed, m_path, reasonFor(errno, m_file));
}

#else

// Written with plain system calls rather than QSaveFile: Qt 6.4's commit()
// syncs the file but ignores a failed sync, so a safe save through it has to
// sync twice, and the second device flush is a tenth of every count's time.

namespace {

// A hidden name of its own beside the target, so that the rename stays in one
// folder (and one file system) and never meets another writer's file.
QByteArray tempNameBeside(const QByteArray& target)
{
    const qsizetype slash = target.lastIndexOf('/');
    return target.left(slash + 1) + '.' + target.mid(slash + 1) + '.'
        + QByteArray::number(QRandomGenerator::global()->generate64(), 36);
}

} // namespace

Rewrite::~Rewrite()
{
    discard();
}

void Rewrite::discard()
{
    if (m_fd >= 0) {
        ::close(m_fd);
        m_fd = -1;
    }
    if (!m_temp.isEmpty()) {
        ::unlink(m_temp.constData());
        m_temp.clear();
    }
}

void Rewrite::open()
{
    const Entry entry = replaceableEntry(m_path);

    m_target = QFile::encodeName(m_path);
    bool keepMode = false;
    mode_t mode = 0666;
    if (entry == Entry::File) {
        // A link to the count file stays a link: its target is replaced.
        if (char* real = ::realpath(m_target.constData(), nullptr)) {
            m_target = real;
            ::free(real);
        }
        struct stat st {};
        if (::stat(m_target.constData(), &st) == 0) {
            mode = st.st_mode & 07777;
            keepMode = true;
        }
    }

#ifdef O_TMPFILE
    // Unnamed until it is complete and synced: a kill or a power cut while it
    // is written leaves nothing behind. Naming it later goes through /proc.
    if (::access("/proc/self/fd", F_OK) == 0) {
        const qsizetype slash = m_target.lastIndexOf('/');
        const QByteArray folder = slash >= 0 ? m_target.left(slash + 1) : QByteArrayLiteral(".");
        m_fd = ::open(folder.constData(), O_TMPFILE | O_WRONLY | O_CLOEXEC, mode);
        const int error = errno;
        // Only a file system without unnamed files falls back to a named one.
        if (m_fd < 0 && error != EOPNOTSUPP && error != EISDIR && error != EINVAL)
            fail(ErrorNumber::CountFileNotWritable, m_path, runtime::systemReason(error));
    }
#endif
    if (m_fd < 0) {
        int error = 0;
        for (int attempt = 0; attempt < 16 && m_fd < 0; ++attempt) {
            m_temp = tempNameBeside(m_target);
            m_fd = ::open(m_temp.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
            error = errno;
            if (m_fd < 0 && error != EEXIST)
                break;
        }
        if (m_fd < 0) {
            m_temp.clear();
            fail(ErrorNumber::CountFileNotWritable, m_path, runtime::systemReason(error));
        }
    }
    // The umask may have taken bits from the old file's permissions.
    if (keepMode)
        ::fchmod(m_fd, mode);
}

void Rewrite::writeLineAndCommit(const QString& text)
{
    const QByteArray line = text.toUtf8() + QByteArrayLiteral("\r\n");
    const auto failWith = [this](int error) {
        discard();
        fail(ErrorNumber::CountFileWriteFailed, m_path, runtime::systemReason(error));
    };

    qsizetype written = 0;
    while (written < line.size()) {
        const ssize_t n = ::write(m_fd, line.constData() + written, size_t(line.size() - written));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            failWith(n < 0 ? errno : EIO);
        written += n;
    }
    if (::fsync(m_fd) != 0)
        failWith(errno);
    if (m_temp.isEmpty()) {
        // The unnamed file gets a name beside the target, then takes its place.
        const QByteArray self = "/proc/self/fd/" + QByteArray::number(m_fd);
        int error = EEXIST;
        for (int attempt = 0; attempt < 16 && error == EEXIST; ++attempt) {
            const QByteArray name = tempNameBeside(m_target);
            error = ::linkat(AT_FDCWD, self.constData(), AT_FDCWD, name.constData(), AT_SYMLINK_FOLLOW) == 0
                ? 0
                : errno;
            if (error == 0)
                m_temp = name;
        }
        if (error != 0)
            failWith(error);
    }
    const int fd = m_fd;
    m_fd = -1;
    if (::close(fd) != 0)
        failWith(errno);
    if (::rename(m_temp.constData(), m_target.constData()) != 0)
        failWith(errno);
    m_temp.clear();

    if (const int e = syncFolderOf(QFile::decodeName(m_target)))
        fail(ErrorNumber::CountFileFolderSyncFailed, m_path, runtime::systemReason(e));
}

#endif

} // namespace counter::countfile
