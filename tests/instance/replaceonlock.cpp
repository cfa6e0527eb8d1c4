// Preloaded into a start: just before its first exclusive flock, renames the
// file TEST_REPLACE_WITH names over TEST_REPLACE_AT, so that the file the
// start has opened is no longer the one at its name.
#include <cstdlib>
#include <dlfcn.h>
#include <stdio.h>
#include <sys/file.h>

extern "C" int flock(int fd, int operation) {
    using Flock = int (*)(int, int);
    static const auto next = reinterpret_cast<Flock>(dlsym(RTLD_NEXT, "flock"));
    const char* with = std::getenv("TEST_REPLACE_WITH");
    const char* at = std::getenv("TEST_REPLACE_AT");
    if (with && at && (operation & LOCK_EX)) {
        if (::rename(with, at) != 0)
            ::perror("replaceonlock");
        ::unsetenv("TEST_REPLACE_WITH");
    }
    return next(fd, operation);
}
