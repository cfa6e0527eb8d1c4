#include "countfile.h"

#include "conversion.h"
#include "runtimeerror.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QIODevice>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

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

} // namespace

bool exists(const QString& path)
{
    struct stat st {};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 && S_ISREG(st.st_mode);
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

Rewrite::~Rewrite()
{
    // An unfinished rewrite removes its temporary file; the old one stays.
    if (m_file.isOpen())
        m_file.cancelWriting();
}

void Rewrite::open()
{
    const QByteArray native = QFile::encodeName(m_path);
    struct stat entry {};
    if (::lstat(native.constData(), &entry) == 0) {
        struct stat target {};
        if (::stat(native.constData(), &target) != 0 || !S_ISREG(target.st_mode))
            fail(ErrorNumber::CountFileNotRegular, m_path);
        // No write bit at all is the read-only mark a user sets; root passes
        // access(), so the bits are checked as well. access() also catches an
        // immutable file and a read-only file system.
        if ((target.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0 || ::access(native.constData(), W_OK) != 0)
            fail(ErrorNumber::CountFileReadOnly, m_path);
    }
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
    // commit() syncs too, but ignores a failure of it.
    if (::fsync(m_file.handle()) != 0) {
        const int e = errno;
        m_file.cancelWriting();
        fail(ErrorNumber::CountFileWriteFailed, m_path, runtime::systemReason(e));
    }
    errno = 0;
    if (!m_file.commit())
        fail(ErrorNumber::CountFileWriteFailed, m_path, reasonFor(errno, m_file));

    // The new name must survive a power cut as well.
    const QString folder = QFileInfo(QFileInfo(m_path).canonicalFilePath()).absolutePath();
    const int dirFd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd < 0)
        fail(ErrorNumber::CountFileFolderSyncFailed, m_path, runtime::systemReason(errno));
    const int syncResult = ::fsync(dirFd);
    const int syncErrno = errno;
    ::close(dirFd);
    // Some file systems cannot sync a folder; that is no fault of the save.
    if (syncResult != 0 && syncErrno != EINVAL && syncErrno != ENOTSUP)
        fail(ErrorNumber::CountFileFolderSyncFailed, m_path, runtime::systemReason(syncErrno));
}

} // namespace counter::countfile
