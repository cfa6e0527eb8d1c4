#include "system.h"

#include <QFile>
#include <QtGlobal>

#include <cerrno>
#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace instance {

namespace {

// A folder no other user can make names in or swap: a real folder, not a
// link, the user's own, closed to group and others.
bool isPrivateFolder(const QByteArray& folder) {
    struct stat st;
    return ::lstat(folder.constData(), &st) == 0 && S_ISDIR(st.st_mode) &&
           st.st_uid == ::geteuid() && (st.st_mode & 077) == 0;
}

// QLockFile takes a QString: a folder whose name does not come back to the
// same bytes (not valid in the locale's encoding) cannot hold the lock.
QString asQtPath(const QByteArray& folder) {
    const QString name = QFile::decodeName(folder);
    return QFile::encodeName(name) == folder ? name : QString();
}

QByteArray cacheFolder() {
    const QByteArray cache = qgetenv("XDG_CACHE_HOME");
    if (cache.startsWith('/'))
        return cache;
    QByteArray home = qgetenv("HOME");
    if (home.isEmpty()) {
        if (const passwd* user = ::getpwuid(::geteuid()))
            home = user->pw_dir;
    }
    return home.startsWith('/') ? home + "/.cache" : QByteArray();
}

// Opens an existing name without following a link and without waiting on a
// FIFO or a device; only a regular file of the user's own is kept open.
int openOwnFile(const QString& path, int access) {
    const int fd =
        ::open(QFile::encodeName(path).constData(), access | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return -1;
    struct stat st;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::geteuid()) {
        ::close(fd);
        return -1;
    }
    return fd;
}

} // namespace

// X11 and Wayland decide by the activation request itself.
void allowRunningProgramToComeForward() {}

QString lockFolder() {
    // The session's, where it has one: private, in memory and emptied at
    // logout, so the lock costs no disk sync (Qt syncs a lock file as it
    // writes it). Only if the user's own and closed to others.
    const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
    if (runtime.startsWith('/') && isPrivateFolder(runtime)) {
        const QString folder = asQtPath(runtime);
        if (!folder.isEmpty())
            return folder;
    }
    // Else a folder of the program's own under the user's cache folder, made
    // closed to others; never the shared temporary folder, where another
    // user could make the names first.
    const QByteArray cache = cacheFolder();
    if (cache.isEmpty())
        return {};
    const QByteArray own = cache + "/dorvenya";
    const QByteArray run = own + "/run";
    const QString folder = asQtPath(run);
    if (folder.isEmpty())
        return {};
    for (const QByteArray& made : {cache, own, run}) {
        if (::mkdir(made.constData(), 0700) != 0 && errno != EEXIST)
            return {};
    }
    if (!isPrivateFolder(run)) {
        qWarning("dorvenya: %s is not a folder of the user's own closed to others",
                 run.constData());
        return {};
    }
    return folder;
}

QByteArray realPathKey(const std::filesystem::path& countFile) {
    // By bytes: a folder name that is not UTF-8 keeps its own key.
    std::error_code error;
    std::filesystem::path path = std::filesystem::absolute(countFile, error);
    if (error)
        path = countFile;
    std::filesystem::path real = std::filesystem::weakly_canonical(path, error);
    if (error)
        real = path.lexically_normal();
    return QByteArray::fromStdString(real.native());
}

bool appendRequest(const QString& path) {
    const int fd = openOwnFile(path, O_WRONLY | O_APPEND);
    if (fd < 0)
        return false;
    ssize_t written;
    do
        written = ::write(fd, "1", 1);
    while (written < 0 && errno == EINTR);
    ::close(fd);
    return written == 1;
}

void keepFromCleaner(const QString& path) {
    const int fd = openOwnFile(path, O_RDONLY);
    if (fd < 0)
        return;
    struct stat st;
    if (::fstat(fd, &st) != 0 || ::fchmod(fd, (st.st_mode & 07777) | S_ISVTX) != 0)
        qWarning("dorvenya: cannot set the sticky bit on %s", qPrintable(path));
    ::close(fd);
}

void markInUse(int fd) {
    // Held until the file is closed, or the holder ends however it ends.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0)
        qWarning("dorvenya: cannot mark the request file as in use");
}

bool requestFileInUse(const QString& path) {
    const int fd = openOwnFile(path, O_RDONLY);
    if (fd < 0)
        return false;
    const bool inUse = ::flock(fd, LOCK_SH | LOCK_NB) != 0 && errno == EWOULDBLOCK;
    ::close(fd);
    return inUse;
}

} // namespace instance
