#include "system.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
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
    // QLockFile takes a QString: a folder whose name does not come back to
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
    ssize_t written;
    do
        written = ::write(fd, "1", 1);
    while (written < 0 && errno == EINTR);
    ::close(fd);
    return written == 1;
}

bool lockHeld(const QString& path) {
    // QLockFile's holder keeps an exclusive flock on its lock; any user who
    // may read the file can see it. One that cannot be read is taken for a
    // holder's.
    const int fd =
        ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return errno != ENOENT;
    const bool held = ::flock(fd, LOCK_SH | LOCK_NB) != 0;
    ::close(fd);
    return held;
}

void markInUse(int fd) {
    // Held until the file is closed, or the holder ends however it ends.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0)
        qWarning("dorvenya: cannot mark the request file as in use");
}

bool requestFileInUse(const QString& path) {
    const int fd = openRegularFile(path, O_RDONLY);
    if (fd < 0)
        return false;
    const bool inUse = ::flock(fd, LOCK_SH | LOCK_NB) != 0 && errno == EWOULDBLOCK;
    ::close(fd);
    return inUse;
}

} // namespace instance
