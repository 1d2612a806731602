// How soon the watcher tells of a file that arrives, and what it costs while nothing does: a
// real inotify, a session bus with a stand-in notification service, and the watcher as a session
// starts it. The peer is the window's own seal of the same kind of file, run as the window runs
// it, which is the least a seal that tells can take.
#include "desktop.h"
#include "harness.h"

#include <benchmark/benchmark.h>

#include <fstream>
#include <sstream>
#include <thread>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;

// One desktop for every case, joined and approved, with the watcher running and idle.
struct Session {
    Company company;
    Desktop desktop;
    NotificationServer server{desktop.bus().address()};
    std::string joined = desktop.join(company, {});
    WatchProcess watcher{desktop.mac()};
    int made = 0;

    // Puts a file in `folder` and gives the time until its notice came.
    double arrive(const std::string& folder, const std::string& bytes) {
        const std::size_t before = server.notices().size();
        const std::string name = "paper " + std::to_string(++made) + ".txt";
        const auto start = Clock::now();
        desktop.arrive(folder, name, bytes);
        const auto told = server.waitFor(before + 1);
        return std::chrono::duration<double>(told.at(before).at - start).count();
    }
};

Session& session() {
    static Session one;
    return one;
}

void ArrivalToNoticeSeal(benchmark::State& state) {
    Session& s = session();
    for (auto _ : state) state.SetIterationTime(s.arrive(s.desktop.sealFolder(), "A short paper.\n"));
}

void ArrivalToNoticeCheck(benchmark::State& state) {
    Session& s = session();
    const std::string original = s.desktop.mac().write("staging/to check.txt", "A sealed paper.\n");
    s.desktop.mac().sealOne(original);
    const std::string sealed = s.desktop.mac().read(s.desktop.mac().path("staging/to check.sealed.txt"));
    for (auto _ : state) state.SetIterationTime(s.arrive(s.desktop.checkFolder(), sealed));
}

// The peer: `corvellseal window seal` of one such file, start to end.
void WindowSealOfOneFile(benchmark::State& state) {
    Session& s = session();
    for (auto _ : state) {
        const std::string path = s.desktop.mac().write("staging/peer " + std::to_string(++s.made) + ".txt",
                                                       "A short paper.\n");
        const auto start = Clock::now();
        s.desktop.mac().sealOne(path);
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
    }
}

long statusNumber(pid_t pid, const std::string& field) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(in, line);) {
        if (line.rfind(field + ":", 0) == 0) return std::stol(line.substr(field.size() + 1));
    }
    return -1;
}

// Processor time the process used so far, in clock ticks (user and system).
long ticks(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string all((std::istreambuf_iterator<char>(in)), {});
    std::istringstream rest(all.substr(all.rfind(')') + 2));
    std::string field;
    long utime = 0, stime = 0;
    for (int i = 3; i <= 15 && rest >> field; ++i) {
        if (i == 14) utime = std::stol(field);
        if (i == 15) stime = std::stol(field);
    }
    return utime + stime;
}

// The watcher while nothing arrives: its memory, and the processor time it takes over a while.
void Idle(benchmark::State& state) {
    Session& s = session();
    const pid_t pid = s.watcher.pid();
    const auto idle = std::chrono::seconds(state.range(0));
    for (auto _ : state) {
        const long before = ticks(pid);
        std::this_thread::sleep_for(idle);
        state.counters["cpu_ms"] = 1000.0 * double(ticks(pid) - before) / double(::sysconf(_SC_CLK_TCK));
    }
    state.counters["rss_kib"] = double(statusNumber(pid, "VmRSS"));
    state.counters["threads"] = double(statusNumber(pid, "Threads"));
}

}  // namespace

BENCHMARK(ArrivalToNoticeSeal)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(ArrivalToNoticeCheck)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(WindowSealOfOneFile)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(Idle)->Arg(70)->Iterations(1)->Unit(benchmark::kSecond);

BENCHMARK_MAIN();
