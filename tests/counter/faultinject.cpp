// Preload library: makes write(), pwrite(), fsync(), fdatasync() or
// ftruncate() fail on files in one folder, as a full disk or a failing disk
// would, or kills the process at one of those calls.
//
//   DORVENYA_FAULT_DIR=/folder
//   DORVENYA_FAULT=write:EIO|write:ENOSPC|fsync:EIO   on the files in it
//   (write stands for pwrite too; ftruncate:EIO cuts no file; fsync2:EIO
//   fails the second and later syncs only, as a save in place makes two)
//   (several faults: separated by commas, e.g. tmpfile:EOPNOTSUPP,write:EIO)
//   DORVENYA_FAULT=dirsync:EIO                        on the folder itself
//   errors: EIO, ENOSPC, EINVAL, ENOTSUP; EINTR is made once for write and
//   once for the syncs, as a signal interrupts one call and the next goes on
//   DORVENYA_FAULT=tmpfile:EOPNOTSUPP                 no unnamed files in the folder
//   DORVENYA_FAULT_LOG=/file                          each fault made is noted there
//
// A slow disk, on the files in DORVENYA_FAULT_DIR and the folder itself:
//   DORVENYA_SYNC_DELAY_MS=N     every fsync() and fdatasync() waits N ms first
//   DORVENYA_SYNC_HOOK=command   runs (sh -c) before each such sync, so that a
//                                test can see what the program shows meanwhile
//   DORVENYA_RENAME_DELAY_MS=N   every rename() of a file in it waits N ms first
//
// A kill, as the system's power or the user's task manager may cut a save:
//   DORVENYA_KILL=before:CALL:N | after:CALL:N
//   the process ends with SIGKILL just before or just after the N-th call of
//   CALL (write, pwrite, fsync, ftruncate) on a file in DORVENYA_FAULT_DIR.
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

namespace {

void noteFault(const char* call) {
    if (const char* log = std::getenv("DORVENYA_FAULT_LOG")) {
        if (FILE* f = std::fopen(log, "a")) {
            std::fprintf(f, "%s\n", call);
            std::fclose(f);
        }
    }
}

// The fault named for call in the list, "call:ERRNO", or null.
const char* faultNamed(const char* call) {
    const char* fault = std::getenv("DORVENYA_FAULT");
    const size_t callLen = std::strlen(call);
    for (const char* entry = fault; entry && *entry;) {
        if (std::strncmp(entry, call, callLen) == 0 && entry[callLen] == ':')
            return entry;
        entry = std::strchr(entry, ',');
        if (entry)
            ++entry;
    }
    return nullptr;
}

bool faultFor(const char* call, int fd, int* err) {
    const char* fault = faultNamed(call);
    const char* dir = std::getenv("DORVENYA_FAULT_DIR");
    if (!fault || !dir)
        return false;
    const size_t callLen = std::strlen(call);
    char link[64];
    std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    char target[PATH_MAX];
    const ssize_t n = readlink(link, target, sizeof target - 1);
    if (n <= 0)
        return false;
    target[n] = '\0';
    const size_t dirLen = std::strlen(dir);
    const bool onFolder = std::strcmp(call, "dirsync") == 0;
    if (std::strncmp(target, dir, dirLen) != 0 || target[dirLen] != (onFolder ? '\0' : '/'))
        return false;
    const char* name = fault + callLen + 1;
    const auto is = [name](const char* e) {
        const size_t n = std::strlen(e);
        return std::strncmp(name, e, n) == 0 && (name[n] == '\0' || name[n] == ',');
    };
    if (is("EINTR")) {
        static bool interruptedWrite = false;
        static bool interruptedSync = false;
        bool& done = std::strcmp(call, "write") == 0 ? interruptedWrite : interruptedSync;
        if (done)
            return false;
        done = true;
    }
    *err = is("ENOSPC")    ? ENOSPC
           : is("EINVAL")  ? EINVAL
           : is("ENOTSUP") ? ENOTSUP
           : is("EINTR")   ? EINTR
                           : EIO;
    noteFault(call);
    return true;
}

// Whether fd is a file in DORVENYA_FAULT_DIR or that folder itself.
bool inFaultDir(int fd) {
    const char* dir = std::getenv("DORVENYA_FAULT_DIR");
    if (!dir)
        return false;
    char link[64];
    std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    char target[PATH_MAX];
    const ssize_t n = readlink(link, target, sizeof target - 1);
    if (n <= 0)
        return false;
    target[n] = '\0';
    const size_t dirLen = std::strlen(dir);
    return std::strncmp(target, dir, dirLen) == 0 &&
           (target[dirLen] == '\0' || target[dirLen] == '/');
}

// The slow disk: the hook first, then the wait.
void slowSync(int fd) {
    const char* delay = std::getenv("DORVENYA_SYNC_DELAY_MS");
    const char* hook = std::getenv("DORVENYA_SYNC_HOOK");
    if ((!delay && !hook) || !inFaultDir(fd))
        return;
    if (hook) {
        // Not system(): it would wait with SIGCHLD blocked in a program that
        // may handle it; a plain fork, exec and wait for this one child.
        const pid_t pid = fork();
        if (pid == 0) {
            execl("/bin/sh", "sh", "-c", hook, static_cast<char*>(nullptr));
            _exit(127);
        }
        if (pid > 0) {
            int status = 0;
            while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
            }
        }
    }
    if (delay) {
        const long ms = std::strtol(delay, nullptr, 10);
        timespec wait{ms / 1000, (ms % 1000) * 1000000L};
        while (nanosleep(&wait, &wait) != 0 && errno == EINTR) {
        }
    }
}

// Kills the process where DORVENYA_KILL names this side of this call.
void killIf(const char* side, const char* call, int n) {
    const char* kill = std::getenv("DORVENYA_KILL");
    if (!kill || n == 0)
        return;
    char point[64];
    std::snprintf(point, sizeof point, "%s:%s:%d", side, call, n);
    if (std::strcmp(kill, point) == 0) {
        noteFault(point);
        ::kill(::getpid(), SIGKILL);
    }
}

// Numbers the calls of one name on files in DORVENYA_FAULT_DIR (from 1; 0 for
// a call elsewhere) and kills before the one DORVENYA_KILL names.
int beforeCall(const char* call, int fd, int& calls) {
    if (!inFaultDir(fd))
        return 0;
    const int n = ++calls;
    killIf("before", call, n);
    return n;
}

// Unnamed files: the fault applies to opening the folder itself.
bool tmpfileFault(const char* path, int flags) {
    const char* dir = std::getenv("DORVENYA_FAULT_DIR");
    if (!faultNamed("tmpfile") || !dir || (flags & O_TMPFILE) != O_TMPFILE)
        return false;
    char real[PATH_MAX];
    if (!realpath(path, real) || std::strcmp(real, dir) != 0)
        return false;
    noteFault("tmpfile");
    return true;
}

template <typename F> F next(const char* name) {
    return reinterpret_cast<F>(dlsym(RTLD_NEXT, name));
}

} // namespace

extern "C" {

ssize_t write(int fd, const void* buf, size_t count) {
    static auto real = next<ssize_t (*)(int, const void*, size_t)>("write");
    static int calls = 0;
    const int n = beforeCall("write", fd, calls);
    int err = 0;
    if (faultFor("write", fd, &err)) {
        errno = err;
        return -1;
    }
    const ssize_t result = real(fd, buf, count);
    killIf("after", "write", n);
    return result;
}

static ssize_t positionedWrite(const char* name, int fd, const void* buf, size_t count,
                               off_t offset) {
    static int calls = 0;
    const int n = beforeCall("pwrite", fd, calls);
    int err = 0;
    if (faultFor("write", fd, &err)) {
        errno = err;
        return -1;
    }
    const ssize_t result =
        next<ssize_t (*)(int, const void*, size_t, off_t)>(name)(fd, buf, count, offset);
    killIf("after", "pwrite", n);
    return result;
}

ssize_t pwrite(int fd, const void* buf, size_t count, off_t offset) {
    return positionedWrite("pwrite", fd, buf, count, offset);
}

ssize_t pwrite64(int fd, const void* buf, size_t count, off_t offset) {
    return positionedWrite("pwrite64", fd, buf, count, offset);
}

static int cut(const char* name, int fd, off_t length) {
    static int calls = 0;
    const int n = beforeCall("ftruncate", fd, calls);
    int err = 0;
    if (faultFor("ftruncate", fd, &err)) {
        errno = err;
        return -1;
    }
    const int result = next<int (*)(int, off_t)>(name)(fd, length);
    killIf("after", "ftruncate", n);
    return result;
}

int ftruncate(int fd, off_t length) {
    return cut("ftruncate", fd, length);
}

int ftruncate64(int fd, off_t length) {
    return cut("ftruncate64", fd, length);
}

int fsync(int fd) {
    static auto real = next<int (*)(int)>("fsync");
    static int calls = 0;
    slowSync(fd);
    const int n = beforeCall("fsync", fd, calls);
    int err = 0;
    if (faultFor("fsync", fd, &err) || faultFor("dirsync", fd, &err) ||
        (n >= 2 && faultFor("fsync2", fd, &err))) {
        errno = err;
        return -1;
    }
    const int result = real(fd);
    killIf("after", "fsync", n);
    return result;
}

int fdatasync(int fd) {
    static auto real = next<int (*)(int)>("fdatasync");
    slowSync(fd);
    int err = 0;
    if (faultFor("fsync", fd, &err)) {
        errno = err;
        return -1;
    }
    return real(fd);
}

int rename(const char* from, const char* to) {
    static auto real = next<int (*)(const char*, const char*)>("rename");
    const char* delay = std::getenv("DORVENYA_RENAME_DELAY_MS");
    const char* dir = std::getenv("DORVENYA_FAULT_DIR");
    if (delay && dir && std::strncmp(from, dir, std::strlen(dir)) == 0 &&
        from[std::strlen(dir)] == '/') {
        const long ms = std::strtol(delay, nullptr, 10);
        timespec wait{ms / 1000, (ms % 1000) * 1000000L};
        while (nanosleep(&wait, &wait) != 0 && errno == EINTR) {
        }
    }
    return real(from, to);
}

int open(const char* path, int flags, ...) {
    static auto real = next<int (*)(const char*, int, ...)>("open");
    mode_t mode = 0;
    if ((flags & O_CREAT) || (flags & O_TMPFILE) == O_TMPFILE) {
        va_list args;
        va_start(args, flags);
        mode = va_arg(args, mode_t);
        va_end(args);
    }
    if (tmpfileFault(path, flags)) {
        errno = EOPNOTSUPP;
        return -1;
    }
    return real(path, flags, mode);
}

} // extern "C"
