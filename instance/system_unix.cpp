#include "system.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QList>

#include <cerrno>
#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace instance {

namespace {

// Opens an existing name without following a link and without waiting on a
// FIFO or a device; only a regular file is kept open, and only the user's own
// where ownOnly.
int openRegularFile(const QString& path, int access, bool ownOnly = true) {
    const int fd =
        ::open(QFile::encodeName(path).constData(), access | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return -1;
    struct stat st;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || (ownOnly && st.st_uid != ::geteuid())) {
        ::close(fd);
        return -1;
    }
    return fd;
}

} // namespace

// X11 and Wayland decide by the activation request itself.
void allowRunningProgramToComeForward() {}

QString realPath(const std::filesystem::path& countFile) {
    // By bytes: a folder name that is not UTF-8 keeps its own.
    std::error_code error;
    std::filesystem::path path = std::filesystem::absolute(countFile, error);
    if (error)
        path = countFile;
    std::filesystem::path real = std::filesystem::weakly_canonical(path, error);
    if (error)
        real = path.lexically_normal();
    const QByteArray bytes = QByteArray::fromStdString(real.native());
    const QString name = QFile::decodeName(bytes);
    if (QFile::encodeName(name) == bytes)
        return name;
    // The lock is named in a QString: a folder whose name does not come back to
    // the same bytes (not UTF-8) is reached through a handle on it, kept for
    // the life of the process, which names it in text.
    const QByteArray folder = QByteArray::fromStdString(real.parent_path().native());
    const QByteArray fileName = QByteArray::fromStdString(real.filename().native());
    const QString fileText = QFile::decodeName(fileName);
    if (QFile::encodeName(fileText) != fileName)
        return {};
    static QHash<QByteArray, int> handles;
    int fd = handles.value(folder, -1);
    if (fd < 0) {
        fd = ::open(folder.constData(), O_PATH | O_DIRECTORY | O_CLOEXEC);
        if (fd < 0)
            return {};
        handles.insert(folder, fd);
    }
    const QString viaHandle = QStringLiteral("/proc/self/fd/%1").arg(fd);
    return QFileInfo(viaHandle).isDir() ? viaHandle + QLatin1Char('/') + fileText : QString();
}

bool appendRequest(const QString& path) {
    const int fd = openRegularFile(path, O_WRONLY | O_APPEND);
    if (fd < 0)
        return false;
    // Only a live holder's own request file, marked by it, and under no
    // other name: a hard link that another user put at the name to a file
    // of this user's (the count file) is never written.
    struct stat st;
    if (::fstat(fd, &st) != 0 || st.st_nlink != 1 ||
        !(::flock(fd, LOCK_SH | LOCK_NB) != 0 && errno == EWOULDBLOCK)) {
        ::close(fd);
        return false;
    }
    ssize_t written;
    do
        written = ::write(fd, "1", 1);
    while (written < 0 && errno == EINTR);
    ::close(fd);
    return written == 1;
}

namespace {

struct Note {
    bool valid = false;
    long long uid = -1;
    QString user;
};

// What a holder wrote into its lock; any user who may take the lock may read it.
Note noteIn(const QString& lockPath) {
    Note note;
    const int fd = openRegularFile(lockPath, O_RDONLY, false);
    if (fd < 0)
        return note;
    char bytes[512];
    const ssize_t size = ::pread(fd, bytes, sizeof bytes, 0);
    ::close(fd);
    if (size <= 0)
        return note;
    const QList<QByteArray> lines = QByteArray(bytes, size).split('\n');
    if (lines.size() < 3)
        return note;
    bool isNumber = false;
    note.uid = lines[2].toLongLong(&isNumber);
    note.valid = isNumber && note.uid >= 0;
    note.user = QString::fromUtf8(lines[1]);
    return note;
}

QString nameOf(uid_t uid) {
    const passwd* entry = ::getpwuid(uid);
    return entry ? QString::fromLocal8Bit(entry->pw_name) : QString::number(uid);
}

// Any process's flock on the file, from the system's list of locks: also
// where this user may not open the file.
bool listedAsLocked(const struct stat& st) {
    const int fd = ::open("/proc/locks", O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    QByteArray list;
    char buffer[4096];
    ssize_t got;
    while ((got = ::read(fd, buffer, sizeof buffer)) > 0)
        list.append(buffer, got);
    ::close(fd);
    // "1: FLOCK  ADVISORY  WRITE 1234 fe:00:10953585 0 EOF": the file as
    // major:minor:inode, the first two in hexadecimal.
    for (const QByteArray& line : list.split('\n')) {
        for (const QByteArray& field : line.simplified().split(' ')) {
            const QList<QByteArray> parts = field.split(':');
            if (parts.size() != 3)
                continue;
            bool ok[3];
            const unsigned devMajor = parts[0].toUInt(&ok[0], 16);
            const unsigned devMinor = parts[1].toUInt(&ok[1], 16);
            const qulonglong inode = parts[2].toULongLong(&ok[2]);
            if (ok[0] && ok[1] && ok[2] && devMajor == major(st.st_dev) &&
                devMinor == minor(st.st_dev) && inode == st.st_ino)
                return true;
        }
    }
    return false;
}

} // namespace

Sharing sharingFor(const QString& realCountFile) {
    Sharing sharing;
    struct stat file;
    struct stat folder;
    const bool hasFile =
        ::stat(QFile::encodeName(realCountFile).constData(), &file) == 0 && S_ISREG(file.st_mode);
    // Others replace the count file through its folder, unless its sticky
    // bit keeps each user's files to that user.
    const bool folderOpen =
        ::stat(QFile::encodeName(QFileInfo(realCountFile).path()).constData(), &folder) == 0 &&
        S_ISDIR(folder.st_mode) && !(folder.st_mode & S_ISVTX);
    const bool fileForGroup = hasFile && (file.st_mode & S_IWGRP);
    if (fileForGroup || (folderOpen && (folder.st_mode & S_IWGRP))) {
        sharing.mode |= 0060;
        sharing.group = fileForGroup ? file.st_gid : folder.st_gid;
    }
    if ((hasFile && (file.st_mode & S_IWOTH)) || (folderOpen && (folder.st_mode & S_IWOTH)))
        sharing.mode |= 0066;
    return sharing;
}

QByteArray holderNote() {
    const uid_t uid = ::geteuid();
    return QByteArray::number(qint64(::getpid())) + '\n' + nameOf(uid).toLocal8Bit() + '\n' +
           QByteArray::number(qulonglong(uid)) + '\n';
}

Holder holderOf(const QString& lockPath, const QString& requestPath) {
    const uid_t me = ::geteuid();
    const Note note = noteIn(lockPath);
    struct stat request;
    long long holder = -1;
    // A live holder's request file, made anew by it, is its user's own; a
    // note may be older than the holder, where the lock may not be written.
    if (::lstat(QFile::encodeName(requestPath).constData(), &request) == 0 &&
        S_ISREG(request.st_mode) && inUse(requestPath))
        holder = request.st_uid;
    else if (note.valid)
        holder = note.uid;
    if (holder < 0 || uid_t(holder) == me)
        return {};
    return {true, note.valid && note.uid == holder ? note.user : nameOf(uid_t(holder))};
}

bool inUse(const QString& path) {
    const QByteArray name = QFile::encodeName(path);
    struct stat st;
    if (::lstat(name.constData(), &st) != 0 || !S_ISREG(st.st_mode))
        return false;
    const int fd = openRegularFile(path, O_RDONLY, false);
    if (fd < 0)
        return listedAsLocked(st);
    const bool held = ::flock(fd, LOCK_SH | LOCK_NB) != 0 && errno == EWOULDBLOCK;
    ::close(fd);
    return held;
}

void markRequestFile(QFile& file) {
    // Held until the file is closed, or the holder ends however it ends.
    if (::flock(file.handle(), LOCK_EX | LOCK_NB) != 0)
        qWarning("dorvenya: cannot mark the request file as in use");
}

void removeName(const QString& path) {
    ::unlink(QFile::encodeName(path).constData());
}

bool stillAt(const QFile& file, const QString& path) {
    struct stat held;
    struct stat atPath;
    return file.handle() >= 0 && ::fstat(file.handle(), &held) == 0 &&
           ::lstat(QFile::encodeName(path).constData(), &atPath) == 0 &&
           held.st_dev == atPath.st_dev && held.st_ino == atPath.st_ino;
}

void closeAndRemove(QFile& file, const QString& path) {
    // Removed while still open, so that the name cannot have changed meanwhile.
    if (stillAt(file, path))
        removeName(path);
    file.close();
}

} // namespace instance
