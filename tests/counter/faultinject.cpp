// Preload library: makes write(), fsync() or fdatasync() fail on files in
// one folder, as a full disk or a failing disk would.
//
//   DORVENYA_FAULT_DIR=/folder
//   DORVENYA_FAULT=write:EIO|write:ENOSPC|fsync:EIO   on the files in it
//   DORVENYA_FAULT=dirsync:EIO                        on the folder itself
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <unistd.h>

namespace {

bool faultFor(const char* call, int fd, int* err)
{
    const char* fault = std::getenv("DORVENYA_FAULT");
    const char* dir = std::getenv("DORVENYA_FAULT_DIR");
    if (!fault || !dir)
        return false;
    const size_t callLen = std::strlen(call);
    if (std::strncmp(fault, call, callLen) != 0 || fault[callLen] != ':')
        return false;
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
    *err = std::strcmp(name, "ENOSPC") == 0 ? ENOSPC : EIO;
    return true;
}

template <typename F>
F next(const char* name)
{
    return reinterpret_cast<F>(dlsym(RTLD_NEXT, name));
}

} // namespace

extern "C" {

ssize_t write(int fd, const void* buf, size_t count)
{
    static auto real = next<ssize_t (*)(int, const void*, size_t)>("write");
    int err = 0;
    if (faultFor("write", fd, &err)) {
        errno = err;
        return -1;
    }
    return real(fd, buf, count);
}

int fsync(int fd)
{
    static auto real = next<int (*)(int)>("fsync");
    int err = 0;
    if (faultFor("fsync", fd, &err) || faultFor("dirsync", fd, &err)) {
        errno = err;
        return -1;
    }
    return real(fd);
}

int fdatasync(int fd)
{
    static auto real = next<int (*)(int)>("fdatasync");
    int err = 0;
    if (faultFor("fsync", fd, &err)) {
        errno = err;
        return -1;
    }
    return real(fd);
}

} // extern "C"
