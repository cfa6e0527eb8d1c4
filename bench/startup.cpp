// Start-up time and peak memory of the program against the floor window.
//
//   bench_startup REPS PROGRAM FLOOR [REFERENCE]
//
// Each run: fork and exec, time from before fork to the byte the child writes
// to file descriptor 3 at its first paint, then wait4() for its peak resident
// memory. The executables take turns in a rotating order, so drift of the
// machine falls on all alike. Prints medians, their ratios, and the median of
// the ratios of runs made side by side. REFERENCE, when given, is measured
// the same way to show how much of the gap any text on screen explains.

#include "measure.h"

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

using bench::median;

struct Sample {
    double ms = 0;
    long maxRssKb = 0;
};

[[noreturn]] void die(const std::string& message) {
    std::fprintf(stderr, "bench_startup: %s\n", message.c_str());
    std::exit(1);
}

Sample runOnce(const char* path) {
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

} // namespace

struct Series {
    const char* path;
    std::vector<double> ms;
    std::vector<long> kb;
};

double pairedRatio(const std::vector<double>& a, const std::vector<double>& b) {
    std::vector<double> r;
    for (size_t i = 0; i < a.size(); ++i)
        r.push_back(a[i] / b[i]);
    return median(r);
}

int main(int argc, char* argv[]) {
    if (argc != 4 && argc != 5)
        die("usage: bench_startup REPS PROGRAM FLOOR [REFERENCE]");
    const int reps = std::atoi(argv[1]);
    if (reps < 1)
        die("REPS must be at least 1");
    std::vector<Series> series;
    for (int i = 2; i < argc; ++i)
        series.push_back({argv[i], {}, {}});

    // Warm the caches (fontconfig, the loader, the pictures) before counting.
    for (int i = 0; i < 3; ++i)
        for (const Series& s : series)
            runOnce(s.path);

    const size_t n = series.size();
    for (int i = 0; i < reps; ++i) {
        for (size_t k = 0; k < n; ++k) {
            Series& s = series[(size_t(i) + k) % n];
            const Sample sample = runOnce(s.path);
            s.ms.push_back(sample.ms);
            s.kb.push_back(sample.maxRssKb);
        }
    }

    const Series& program = series[0];
    const Series& floor = series[1];
    const double pm = median(program.ms), fm = median(floor.ms);
    const double pk = median(program.kb), fk = median(floor.kb);
    std::printf(
        "startup  runs %d each; median ms: program %.2f, floor %.2f; ratio %.3f (paired %.3f)\n",
        reps, pm, fm, pm / fm, pairedRatio(program.ms, floor.ms));
    std::printf("memory   median peak RSS kB: program %.0f, floor %.0f; ratio %.3f\n", pk, fk,
                pk / fk);
    if (n == 3) {
        const Series& ref = series[2];
        const double rm = median(ref.ms), rk = median(ref.kb);
        std::printf("reference %s: median %.2f ms, %.0f kB; program against it: start-up %.3f, "
                    "memory %.3f\n",
                    ref.path, rm, rk, pm / rm, pk / rk);
    }
    return 0;
}
