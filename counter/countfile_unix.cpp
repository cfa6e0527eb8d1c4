#include "countfile.h"
#include "countfile_p.h"

#include "runtimeerror.h"

#include <QFile>

#include <cerrno>
#include <cstdlib>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using runtime::ErrorNumber;

namespace counter::countfile {

using detail::Entry;
using detail::fail;

QString displayPath(const std::filesystem::path& path) {
    return QFile::decodeName(QByteArray::fromStdString(path.native()));
}

std::filesystem::path pathFromText(const QString& text) {
    return QFile::encodeName(text).toStdString();
}

namespace detail {

Entry inspect(const std::filesystem::path& path) {
    const char* native = path.c_str();
    struct stat entry {};
    if (::lstat(native, &entry) != 0)
        return Entry::Missing;
    struct stat target {};
    if (::stat(native, &target) != 0 || !S_ISREG(target.st_mode))
        return Entry::NoFile;
    // No write bit at all is the read-only mark a user sets; root passes
    // access(), so the bits are checked as well. access() also catches an
    // immutable file and a read-only file system.
    if ((target.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0 || ::access(native, W_OK) != 0)
        return Entry::ReadOnlyFile;
    return Entry::File;
}

Marks marksOf(const std::filesystem::path& path) {
    Marks marks;
    marks.readOnly = inspect(path) == Entry::ReadOnlyFile;
    return marks;
}

QString unmarkAdvice(const Marks& marks, const QString& shownPath) {
    if (!marks.readOnly)
        return QString();
    return QStringLiteral(
               "Dosyanın izinlerinden size yazma izni verin (örneğin komut satırında: chmod u+w "
               "\"%1\")")
        .arg(shownPath);
}

// Opened by its bytes: QFile would take the name through text.
bool openForReading(QFile& file, const std::filesystem::path& path, QString& reason,
                    ReadRefusal* refusal) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        const int error = errno;
        reason = runtime::systemReason(error);
        if (refusal)
            *refusal = (error == EACCES || error == EPERM) ? ReadRefusal::NoPermission
                                                           : ReadRefusal::Other;
        return false;
    }
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        reason = file.errorString();
        return false;
    }
    return true;
}

} // namespace detail

bool exists(const std::filesystem::path& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// Written with plain system calls rather than QSaveFile: Qt 6.4's commit()
// syncs the file but ignores a failed sync, so a safe save through it has to
// sync twice, and the second device flush is a tenth of every count's time.

struct Rewrite::Temporary {
    QByteArray target; // the file replaced: the count file, or what its link points to
    QByteArray name;   // the new content, beside the target until it is renamed over it
    int fd = -1;
    // Rewritten in place: fd is the target itself, and old its content as
    // it was (while small enough to keep), to put back if a write fails.
    bool inPlace = false;
    bool oldKept = false;
    QByteArray old;
};

namespace {

// A hidden name of its own beside the target, so that the rename stays in one
// folder (and one file system) and never meets another writer's file.
QByteArray tempNameBeside(const QByteArray& target) {
    const qsizetype slash = target.lastIndexOf('/');
    return target.left(slash + 1) + detail::temporaryName(target.mid(slash + 1));
}

// The folder part of a path, as the system names it.
QByteArray folderOf(const QByteArray& path) {
    const qsizetype slash = path.lastIndexOf('/');
    if (slash < 0)
        return QByteArrayLiteral(".");
    return slash == 0 ? QByteArrayLiteral("/") : path.left(slash);
}

// Whether a refusal to make a file in a folder is the folder's own (its
// permissions, an immutable mark, a read-only mount), which a file in it may
// not share.
bool refusesNewFile(int error) {
    return error == EACCES || error == EPERM || error == EROFS;
}

// Writes all of content at offset 0; false with errno where it cannot.
bool writeAllAtStart(int fd, const QByteArray& content) {
    qsizetype written = 0;
    while (written < content.size()) {
        const ssize_t n =
            ::pwrite(fd, content.constData() + written, size_t(content.size() - written), written);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            if (n == 0)
                errno = EIO;
            return false;
        }
        written += n;
    }
    return true;
}

// A count file larger than this is not kept in memory for putting back.
constexpr off_t maxKeptBytes = 1024 * 1024;

// Syncs the folder that holds target, so that the new name survives a power
// cut. Returns 0 or the system's error number. The path stays bytes: a link
// may point to a name that is no valid text.
int syncFolderOf(const QByteArray& target) {
    const int fd = ::open(folderOf(target).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return errno;
    const int result = ::fsync(fd) == 0 ? 0 : errno;
    ::close(fd);
    // Some file systems cannot sync a folder; that is no fault of the save.
    return (result == EINVAL || result == ENOTSUP) ? 0 : result;
}

// Removes from folder the leftovers of saves to fileName: regular files (no
// link, folder or fifo) of the temporary form, this user's own, last written
// long enough ago that no save can still be writing them.
void removeTemporariesOf(const QByteArray& folder, const QByteArray& fileName) {
    DIR* dir = ::opendir(folder.constData());
    if (!dir)
        return;
    const int dirFd = ::dirfd(dir);
    const uid_t user = ::geteuid();
    struct timespec now {};
    ::clock_gettime(CLOCK_REALTIME, &now);
    while (const dirent* entry = ::readdir(dir)) {
        if (!detail::isTemporaryName(QByteArray(entry->d_name), fileName))
            continue;
        struct stat st {};
        if (::fstatat(dirFd, entry->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0 ||
            !S_ISREG(st.st_mode) || st.st_uid != user)
            continue;
        // A time ahead of the clock is no proof of age either.
        const time_t age = now.tv_sec - st.st_mtim.tv_sec;
        if (age >= leftoverAgeSeconds)
            ::unlinkat(dirFd, entry->d_name, 0);
    }
    ::closedir(dir);
}

} // namespace

void removeLeftovers(const std::filesystem::path& path) {
    // Saves put their temporary file beside the file a link points to, and
    // beside the path itself while there was no file to follow.
    const QByteArray native = QByteArray::fromStdString(path.native());
    QByteArray targets[2] = {native, {}};
    if (char* real = ::realpath(native.constData(), nullptr)) {
        if (native != real)
            targets[1] = real;
        ::free(real);
    }
    for (const QByteArray& target : targets) {
        if (!target.isEmpty())
            removeTemporariesOf(folderOf(target), target.mid(target.lastIndexOf('/') + 1));
    }
}

void Rewrite::DropTemporary::operator()(Temporary* temp) const {
    delete temp;
}

void Rewrite::discard() {
    if (!m_temp)
        return;
    if (m_temp->fd >= 0)
        ::close(m_temp->fd);
    if (!m_temp->name.isEmpty())
        ::unlink(m_temp->name.constData());
    m_temp.reset();
}

void Rewrite::open() {
    const Entry entry = detail::replaceableEntry(m_path);
    if (m_mode == Mode::CreateNew && entry != Entry::Missing)
        fail(ErrorNumber::CountFileNotWritable, m_path, runtime::systemReason(EEXIST));

    auto temp = std::make_unique<Temporary>();
    temp->target = QByteArray::fromStdString(m_path.native());
    bool keepMode = false;
    mode_t mode = 0666;
    if (entry == Entry::File) {
        // A link to the count file stays a link: its target is replaced.
        if (char* real = ::realpath(temp->target.constData(), nullptr)) {
            temp->target = real;
            ::free(real);
        }
        struct stat st {};
        if (::stat(temp->target.constData(), &st) == 0) {
            mode = st.st_mode & 07777;
            keepMode = true;
        }
    }

    int error = 0;
#ifdef O_TMPFILE
    // Unnamed until it is complete and synced: a kill or a power cut while it
    // is written leaves nothing behind. Naming it later goes through /proc.
    if (::access("/proc/self/fd", F_OK) == 0) {
        temp->fd =
            ::open(folderOf(temp->target).constData(), O_TMPFILE | O_WRONLY | O_CLOEXEC, mode);
        error = temp->fd < 0 ? errno : 0;
        // Only a file system without unnamed files falls back to a named one.
        if (error == EOPNOTSUPP || error == EISDIR || error == EINVAL)
            error = 0;
    }
#endif
    if (temp->fd < 0 && error == 0) {
        for (int attempt = 0; attempt < 16 && temp->fd < 0; ++attempt) {
            temp->name = tempNameBeside(temp->target);
            temp->fd =
                ::open(temp->name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
            error = temp->fd < 0 ? errno : 0;
            if (temp->fd < 0 && error != EEXIST)
                break;
        }
    }
    if (temp->fd < 0) {
        temp->name.clear();
        // A count file that may be written, in a folder that takes no new
        // file: the file itself is rewritten (see writeInPlace).
        if (m_mode == Mode::Replace && entry == Entry::File && refusesNewFile(error)) {
            temp->fd = ::open(temp->target.constData(), O_RDWR | O_CLOEXEC);
            if (temp->fd < 0)
                detail::failSaving(ErrorNumber::CountFileNotWritable, m_path, false,
                                   runtime::systemReason(errno));
            temp->inPlace = true;
            struct stat st {};
            if (::fstat(temp->fd, &st) == 0 && st.st_size <= maxKeptBytes) {
                temp->old.resize(qsizetype(st.st_size));
                const ssize_t got =
                    ::pread(temp->fd, temp->old.data(), size_t(temp->old.size()), 0);
                temp->oldKept = got == ssize_t(temp->old.size());
            }
            m_inPlaceReason = runtime::systemReason(error);
            m_inPlaceFolder = QFile::decodeName(folderOf(temp->target));
            m_temp.reset(temp.release());
            return;
        }
        detail::failSaving(ErrorNumber::CountFileNotWritable, m_path, m_mode == Mode::CreateNew,
                           runtime::systemReason(error));
    }
    // The umask may have taken bits from the old file's permissions.
    if (keepMode)
        ::fchmod(temp->fd, mode);
    m_temp.reset(temp.release());
}

void Rewrite::writeAndCommit(const QByteArray& content) {
    if (m_temp->inPlace) {
        writeInPlace(content);
        return;
    }
    Temporary& temp = *m_temp;
    const auto failWith = [this](int error) {
        discard();
        detail::failSaving(ErrorNumber::CountFileWriteFailed, m_path, m_mode == Mode::CreateNew,
                           runtime::systemReason(error));
    };

    qsizetype written = 0;
    while (written < content.size()) {
        const ssize_t n =
            ::write(temp.fd, content.constData() + written, size_t(content.size() - written));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            failWith(n < 0 ? errno : EIO);
        written += n;
    }
    if (::fsync(temp.fd) != 0)
        failWith(errno);
    const bool unnamed = temp.name.isEmpty();
    const QByteArray self = "/proc/self/fd/" + QByteArray::number(temp.fd);
    if (unnamed && m_mode == Mode::CreateNew) {
        // A new file gets its name at once, and never one that is taken.
        if (::linkat(AT_FDCWD, self.constData(), AT_FDCWD, temp.target.constData(),
                     AT_SYMLINK_FOLLOW) != 0)
            failWith(errno);
    } else if (unnamed) {
        // The unnamed file gets a name beside the target, then takes its place.
        int error = EEXIST;
        for (int attempt = 0; attempt < 16 && error == EEXIST; ++attempt) {
            const QByteArray name = tempNameBeside(temp.target);
            error = ::linkat(AT_FDCWD, self.constData(), AT_FDCWD, name.constData(),
                             AT_SYMLINK_FOLLOW) == 0
                        ? 0
                        : errno;
            if (error == 0)
                temp.name = name;
        }
        if (error != 0)
            failWith(error);
    }
    const int fd = temp.fd;
    temp.fd = -1;
    if (::close(fd) != 0)
        failWith(errno);
    if (!temp.name.isEmpty()) {
        if (m_mode == Mode::CreateNew) {
            if (::link(temp.name.constData(), temp.target.constData()) != 0)
                failWith(errno);
            ::unlink(temp.name.constData());
        } else if (::rename(temp.name.constData(), temp.target.constData()) != 0) {
            failWith(errno);
        }
        temp.name.clear();
    }
    const QByteArray target = temp.target;
    m_temp.reset();

    if (const int e = syncFolderOf(target))
        fail(ErrorNumber::CountFileFolderSyncFailed, m_path, runtime::systemReason(e));
}

// The whole line at the start in one write, so that the first line is the new
// count at once; then synced, cut to its length (the old line's surplus had
// fallen on a later line) and synced again. A kill between two steps leaves
// the old count or the new one in the first field.
void Rewrite::writeInPlace(const QByteArray& content) {
    Temporary& temp = *m_temp;
    const auto putBackAndFail = [this, &temp](int error) {
        // Whatever part of the new line went in is taken back out.
        if (temp.oldKept && writeAllAtStart(temp.fd, temp.old) &&
            ::ftruncate(temp.fd, off_t(temp.old.size())) == 0)
            ::fsync(temp.fd);
        discard();
        detail::fail(ErrorNumber::CountFileWriteFailed, m_path, runtime::systemReason(error));
    };
    if (!writeAllAtStart(temp.fd, content))
        putBackAndFail(errno);
    if (::fsync(temp.fd) != 0)
        putBackAndFail(errno);
    if (::ftruncate(temp.fd, off_t(content.size())) != 0)
        putBackAndFail(errno);
    // The new count is the whole file now; only its length may not be on disk.
    const int synced = ::fsync(temp.fd) == 0 ? 0 : errno;
    const int closed = ::close(temp.fd) == 0 ? 0 : errno;
    temp.fd = -1;
    m_temp.reset();
    if (synced || closed)
        fail(ErrorNumber::CountFileFolderSyncFailed, m_path,
             runtime::systemReason(synced ? synced : closed));
}

} // namespace counter::countfile
