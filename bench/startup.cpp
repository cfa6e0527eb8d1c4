// Start-up time and peak memory of the program against the floor window.
//
//   bench_startup REPS PROGRAM FLOOR
//
// Each run: fork and exec, time from before fork to the byte the child writes
// to file descriptor 3 at its first paint, then wait4() for its peak resident
// memory. The two executables alternate, first one then the other, so drift
// of the machine falls on both alike. Prints medians and their ratios.

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

struct Sample {
    double ms = 0;
    long maxRssKb = 0;
};

[[noreturn]] void die(const std::string& message)
{
    std::fprintf(stderr, "bench_startup: %s\n", message.c_str());
    std::exit(1);
}

Sample runOnce(const char* path)
{
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0)
        die("pipe failed");

    const auto start = std::chrono::steady_clock::now();
    const pid_t pid = ::fork();
    if (pid < 0)
        die("fork failed");
    if (pid == 0) {
        // dup2 clears close-on-exec on the copy: the child keeps fd 3 only.
        if (::dup2(fds[1], 3) < 0)
            ::_exit(126);
        const int devnull = ::open("/dev/null", O_WRONLY);
        if (devnull >= 0) {
            ::dup2(devnull, 1);
            ::dup2(devnull, 2);
        }
        char* const argv[] = {const_cast<char*>(path), nullptr};
        ::execv(path, argv);
        ::_exit(127);
    }
    ::close(fds[1]);

    pollfd p{fds[0], POLLIN, 0};
    int ready;
    do {
        ready = ::poll(&p, 1, 60000);
    } while (ready < 0 && errno == EINTR);
    char byte = 0;
    const bool painted = ready == 1 && ::read(fds[0], &byte, 1) == 1;
    const auto painted_at = std::chrono::steady_clock::now();
    ::close(fds[0]);
    if (!painted)
        ::kill(pid, SIGKILL);

    int status = 0;
    rusage usage{};
    if (::wait4(pid, &status, 0, &usage) != pid)
        die("wait4 failed");
    if (!painted || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        die(std::string(path) + " did not reach its first paint (is DISPLAY set?)");

    return {std::chrono::duration<double, std::milli>(painted_at - start).count(), usage.ru_maxrss};
}

template <typename T>
double median(std::vector<T> v)
{
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? double(v[n / 2]) : (double(v[n / 2 - 1]) + double(v[n / 2])) / 2;
}

} // namespace

int main(int argc, char* argv[])
{
    if (argc != 4)
        die("usage: bench_startup REPS PROGRAM FLOOR");
    const int reps = std::atoi(argv[1]);
    if (reps < 1)
        die("REPS must be at least 1");
    const char* program = argv[2];
    const char* floor = argv[3];

    // Warm the caches (fontconfig, the loader, the pictures) before counting.
    for (int i = 0; i < 3; ++i) {
        runOnce(program);
        runOnce(floor);
    }

    std::vector<double> programMs, floorMs;
    std::vector<long> programKb, floorKb;
    for (int i = 0; i < reps; ++i) {
        Sample a, b;
        if (i % 2 == 0) {
            a = runOnce(program);
            b = runOnce(floor);
        } else {
            b = runOnce(floor);
            a = runOnce(program);
        }
        programMs.push_back(a.ms);
        floorMs.push_back(b.ms);
        programKb.push_back(a.maxRssKb);
        floorKb.push_back(b.maxRssKb);
    }

    const double pm = median(programMs), fm = median(floorMs);
    const double pk = median(programKb), fk = median(floorKb);
    std::printf("startup  runs %d each; median ms: program %.2f, floor %.2f; ratio %.3f\n",
                reps, pm, fm, pm / fm);
    std::printf("memory   median peak RSS kB: program %.0f, floor %.0f; ratio %.3f\n", pk, fk, pk / fk);
    return 0;
}
