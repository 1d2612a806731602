// Times the closure alone, inside fresh processes: each child opens a file, puts the reader's
// closure in force between two clock readings and reports the time through a pipe.
//   reader_closure_timing [RUNS]

#include <fcntl.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "closure/closure.h"

namespace {

double microseconds(const timespec& from, const timespec& to) {
    return static_cast<double>(to.tv_sec - from.tv_sec) * 1e6 +
           static_cast<double>(to.tv_nsec - from.tv_nsec) / 1e3;
}

// One child's closure time in microseconds, or a negative number when it failed.
double timeOneClosure() {
    int ends[2];
    if (pipe(ends) != 0) return -1;
    const pid_t child = fork();
    if (child == 0) {
        close(ends[0]);
        const int input = open("/proc/self/exe", O_RDONLY | O_CLOEXEC);
        const std::array<int, 2> kept{input, ends[1]};
        timespec from{};
        timespec to{};
        clock_gettime(CLOCK_MONOTONIC, &from);
        const bool closed = reader::closeOff(kept);
        clock_gettime(CLOCK_MONOTONIC, &to);
        const double taken = closed ? microseconds(from, to) : -1;
        _exit(write(ends[1], &taken, sizeof taken) == sizeof taken ? 0 : 1);
    }
    close(ends[1]);
    double taken = -1;
    if (child < 0 || read(ends[0], &taken, sizeof taken) != sizeof taken) taken = -1;
    close(ends[0]);
    if (child > 0) waitpid(child, nullptr, 0);
    return taken;
}

}  // namespace

int main(int argc, char** argv) {
    const int runs = argc > 1 ? std::atoi(argv[1]) : 2000;
    std::vector<double> times;
    for (int run = 0; run < runs; ++run) {
        const double taken = timeOneClosure();
        if (taken < 0) {
            std::fprintf(stderr, "the closure failed\n");
            return 1;
        }
        times.push_back(taken);
    }
    std::sort(times.begin(), times.end());
    const auto at = [&times](double share) {
        return times[static_cast<std::size_t>(share * static_cast<double>(times.size() - 1))];
    };
    std::printf("closure alone, %d processes: median %.0f us, p90 %.0f us, p99 %.0f us, max %.0f us\n",
                runs, at(0.5), at(0.9), at(0.99), times.back());
    return 0;
}
