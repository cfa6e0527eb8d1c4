#include "lockfile.h"

#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace instance {

namespace {

// A note is a few short lines; a bigger file at the name is never emptied.
constexpr off_t maxNoteSize = 4096;

// Opens an existing name without following a link and without waiting on a
// FIFO or a device.
int openName(const QByteArray& name, int access) {
    return ::open(name.constData(), access | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0600);
}

void writeNote(int fd) {
    const QByteArray note = holderNote();
    if (::ftruncate(fd, 0) != 0 || ::pwrite(fd, note.constData(), note.size(), 0) != note.size())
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
    const QByteArray name = QFile::encodeName(m_path);
    bool made = false;
    bool writable = true;
    int fd = openName(name, O_RDWR);
    if (fd < 0 && errno == ENOENT) {
        fd = openName(name, O_RDWR | O_CREAT | O_EXCL);
        if (fd < 0)
            return errno == EEXIST ? Take::Moved : Take::CannotMake;
        made = true;
    } else if (fd < 0 && (errno == EACCES || errno == EPERM || errno == EROFS)) {
        // A lock that may not be written (its mode, a read-only mount) is
        // still held through a read-only handle.
        writable = false;
        fd = openName(name, O_RDONLY);
    }
    if (fd < 0) {
        switch (errno) {
        case ELOOP:  // a link
        case EISDIR: // a folder
        case ENXIO:  // a socket, or a device with nothing behind it
            return Take::NotALockFile;
        case ENOENT:
            return Take::Moved;
        default:
            return Take::CannotOpen;
        }
    }
    struct stat st;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return Take::NotALockFile;
    }
    // The mode of the count file, not the umask: every user who may write
    // the count may take and test this lock. A left lock of this user's own
    // is shared anew, as the count file is now; never through a second name,
    // which a hard link to another file would be.
    const bool ownFile = (made || st.st_uid == ::geteuid()) && st.st_nlink == 1;
    if (ownFile && (st.st_mode & 07777) != m_sharing.mode)
        ::fchmod(fd, m_sharing.mode);
    if (ownFile && m_sharing.group >= 0 && gid_t(m_sharing.group) != st.st_gid &&
        ::fchown(fd, uid_t(-1), gid_t(m_sharing.group)) != 0)
        qWarning("dorvenya: the lock cannot be given the count file's group");
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const int error = errno;
        ::close(fd);
        return error == EWOULDBLOCK ? Take::Held : Take::CannotOpen;
    }
    // A holder that ends removes its lock while it holds it: what this start
    // opened before that is no lock any more.
    struct stat atPath;
    if (::lstat(name.constData(), &atPath) != 0 || atPath.st_dev != st.st_dev ||
        atPath.st_ino != st.st_ino) {
        ::close(fd);
        return Take::Moved;
    }
    m_handle = fd;
    if (writable && st.st_nlink == 1 && st.st_size <= maxNoteSize)
        writeNote(fd);
    return Take::Taken;
}

bool LockFile::isHeld() const {
    return m_handle >= 0;
}

bool LockFile::stillAtPath() const {
    if (m_handle < 0)
        return false;
    struct stat held;
    struct stat atPath;
    return ::fstat(int(m_handle), &held) == 0 &&
           ::lstat(QFile::encodeName(m_path).constData(), &atPath) == 0 &&
           held.st_dev == atPath.st_dev && held.st_ino == atPath.st_ino;
}

void LockFile::release(bool removeFile) {
    if (m_handle < 0)
        return;
    if (removeFile && stillAtPath())
        ::unlink(QFile::encodeName(m_path).constData());
    ::close(int(m_handle));
    m_handle = -1;
}

} // namespace instance
