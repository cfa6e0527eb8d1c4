/*
 * Supplies the POSIX side of entries: links, fifos, folder names that are not valid UTF-8, files
 * owned by another user and folders that refuse new files, along with failing saves through a zero
 * file size limit and backdating. failSaves and release share the saved limit in file-scope state,
 * so release has to follow failSaves to give the process its limit back. release also removes the
 * undecodable folder and opens a refusing folder again, so that clean-up can delete them. Root
 * takes separate paths throughout, since it passes permission bits.
 */
#include "entries.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <csignal>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace entries {

bool hasOnThisSystem(const QString& kind) {
    // Any kind not in this list and not checked below, such as hidden or in-use, is reported as
    // absent here.
    static const QStringList kinds{"link-file", "link-undecodable", "link-folder", "dangling",
                                   "fifo",      "undecodable-name"};
    // Only root can give a file to another user.
    if (kind == QLatin1String("other-owner"))
        return ::geteuid() == 0;
    if (kind == QLatin1String("refusing-folder")) {
        // Root passes the permission bits: it needs the immutable attribute.
        static const bool works = [] {
            // A non-root user can lock a folder with permission bits, so no probe is needed. For
            // root the chattr probe runs once, its result is kept in the static, and the attribute
            // is cleared again so the probe folder can be removed.
            if (::geteuid() != 0)
                return true;
            QTemporaryDir probe;
            const bool set = QProcess::execute(QStringLiteral("chattr"),
                                               {QStringLiteral("+i"), probe.path()}) == 0;
            QProcess::execute(QStringLiteral("chattr"), {QStringLiteral("-i"), probe.path()});
            return set;
        }();
        return works;
    }
    return kinds.contains(kind);
}

bool makeOnThisSystem(const QString& kind, const QString& path, const QByteArray& content) {
    const QByteArray p = QFile::encodeName(path);
    // The link kinds point at a sibling named other in the same folder, so the target sits beside
    // the count file.
    const QString other = QFileInfo(path).absolutePath() + QStringLiteral("/other");
    const QByteArray o = QFile::encodeName(other);
    if (kind == QLatin1String("link-file")) {
        QFile target(other);
        return target.open(QIODevice::WriteOnly) && target.write(content) == content.size() &&
               ::symlink(o.constData(), p.constData()) == 0;
    }
    if (kind == QLatin1String("link-undecodable")) {
        // A folder name that is no valid UTF-8 (Latin-5 "ç"), as an old
        // system may have left one.
        const QByteArray folder =
            QFile::encodeName(QFileInfo(path).absolutePath()) + "/eski-saya\xe7";
        const QByteArray target = folder + "/dorvenya.txt";
        if (::mkdir(folder.constData(), 0755) != 0)
            return false;
        // The name is handled as raw bytes through POSIX calls and never passes through QString.
        // O_EXCL makes the open fail if the target already exists.
        const int fd = ::open(target.constData(), O_WRONLY | O_CREAT | O_EXCL, 0644);
        const bool written =
            fd >= 0 && ::write(fd, content.constData(), size_t(content.size())) == content.size();
        if (fd >= 0)
            ::close(fd);
        return written && ::symlink(target.constData(), p.constData()) == 0;
    }
    if (kind == QLatin1String("other-owner")) {
        QFile file(path);
        // lchown changes the entry itself rather than following a link. Giving the file to uid and
        // gid 54321 needs root, which matches what hasOnThisSystem reports.
        return file.open(QIODevice::WriteOnly) && file.write(content) == content.size() &&
               ::lchown(p.constData(), 54321, 54321) == 0;
    }
    if (kind == QLatin1String("link-folder"))
        return QDir().mkpath(other) && ::symlink(o.constData(), p.constData()) == 0;
    // The target is a relative name that this code never creates, so the link points at nothing.
    if (kind == QLatin1String("dangling"))
        return ::symlink("elsewhere.txt", p.constData()) == 0;
    if (kind == QLatin1String("fifo"))
        return ::mkfifo(p.constData(), 0600) == 0;
    if (kind == QLatin1String("refusing-folder")) {
        if (!QDir().mkpath(path))
            return false;
        // Root ignores mode 0555, so it gets the immutable attribute instead, while other users
        // lose write permission on the folder.
        if (::geteuid() == 0)
            return QProcess::execute(QStringLiteral("chattr"), {QStringLiteral("+i"), path}) == 0;
        return ::chmod(p.constData(), 0555) == 0;
    }
    return false;
}

namespace {
rlimit savedFileSizeLimit{};
bool fileSizeLimited = false;
} // namespace

// The path is ignored because the limit holds for the whole process, so every file written
// afterwards is limited, not only the count file. A second call keeps the limit saved by the
// first.
bool failSaves(const QString&) {
    if (fileSizeLimited)
        return true;
    // A write past the limit fails with EFBIG instead of ending the process.
    std::signal(SIGXFSZ, SIG_IGN);
    if (::getrlimit(RLIMIT_FSIZE, &savedFileSizeLimit) != 0)
        return false;
    // Only the soft limit drops to 0. The hard limit stays as it was, so release can raise the
    // soft limit again.
    rlimit none = savedFileSizeLimit;
    none.rlim_cur = 0;
    fileSizeLimited = ::setrlimit(RLIMIT_FSIZE, &none) == 0;
    return fileSizeLimited;
}

void release(const QString& path) {
    if (fileSizeLimited) {
        ::setrlimit(RLIMIT_FSIZE, &savedFileSizeLimit);
        fileSizeLimited = false;
    }
    const QByteArray p = QFile::encodeName(path);
    // QTemporaryDir cannot remove names it cannot decode: the undecodable
    // link's folder goes here, with whatever is in it.
    const QByteArray undecodable =
        QFile::encodeName(QFileInfo(path).absolutePath()) + "/eski-saya\xe7";
    // Entries are unlinked by name relative to the open folder, so no full path is ever built from
    // the undecodable bytes.
    if (DIR* dir = ::opendir(undecodable.constData())) {
        while (const dirent* entry = ::readdir(dir)) {
            if (qstrcmp(entry->d_name, ".") != 0 && qstrcmp(entry->d_name, "..") != 0)
                ::unlinkat(::dirfd(dir), entry->d_name, 0);
        }
        ::closedir(dir);
        ::rmdir(undecodable.constData());
    }
    struct stat st {};
    // Only folders are unlocked. Whether chattr or chmod undoes the lock mirrors how
    // refusing-folder set it, by whether the process is root.
    if (::stat(p.constData(), &st) == 0 && S_ISDIR(st.st_mode)) {
        if (::geteuid() == 0)
            QProcess::execute(QStringLiteral("chattr"), {QStringLiteral("-i"), path});
        else
            ::chmod(p.constData(), 0755);
    }
}

} // namespace entries

namespace entries {

bool backdate(const QString& path, int seconds) {
    struct timespec times[2]{};
    ::clock_gettime(CLOCK_REALTIME, &times[0]);
    // The access and modification times are both set to now minus seconds; for example, 3600 puts
    // both an hour back. AT_SYMLINK_NOFOLLOW changes a link rather than its target.
    times[0].tv_sec -= seconds;
    times[1] = times[0];
    return ::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, AT_SYMLINK_NOFOLLOW) ==
           0;
}

} // namespace entries
