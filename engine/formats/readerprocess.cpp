#include "formats/readerprocess.h"

#include "base/cores.h"
#include "base/files.h"
#include "base/signals.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <semaphore>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace readerprocess {
namespace {

using Clock = std::chrono::steady_clock;

// One reader for each core, so that a folder of small files is read as fast as the machine
// allows. A large file may make its reader hold a great deal of memory, so only two of those
// run at once, each also taking one of the ordinary turns. Even a small file can make its reader
// reach for its whole limit, so there are no more turns than gigabytes of memory, and should
// several readers at once still reach for more than there is, the system ends a reader first.
constexpr std::ptrdiff_t mostReaders = 256;
constexpr std::uint64_t largeFile = std::uint64_t{16} << 20;

std::ptrdiff_t readersAtOnce() {
    const long pages = ::sysconf(_SC_PHYS_PAGES), pageSize = ::sysconf(_SC_PAGESIZE);
    const std::ptrdiff_t gigabytes =
        pages > 0 && pageSize > 0 ? static_cast<std::ptrdiff_t>((std::uint64_t(pages) * std::uint64_t(pageSize)) >> 30)
                                  : 2;
    return std::clamp<std::ptrdiff_t>(std::min<std::ptrdiff_t>(cores(), gigabytes), 2, mostReaders);
}

std::counting_semaphore<mostReaders> turns(readersAtOnce());
std::counting_semaphore<2> largeTurns(2);
constexpr std::size_t maxSentence = 4096;

// The limits of each reading, whatever the reader does inside. An honest file of the largest
// kind the reader takes needs a few seconds of processor time, and far less on a quiet machine;
// the processor time is the real bound, and the wall clock, far beyond it, stops a reader that
// waits instead of working. CORVELLSEAL_READING_SECONDS sets the wall clock for a run; tests use
// it to meet the limit without waiting for it.
constexpr rlim_t cpuSeconds = 20;
constexpr rlim_t memoryBytes = rlim_t(4) << 30;
constexpr auto defaultLimit = std::chrono::seconds(90);

std::chrono::seconds timeLimit() {
    static const std::chrono::seconds limit = [] {
        const char* set = std::getenv("CORVELLSEAL_READING_SECONDS");
        if (set == nullptr || *set == '\0') return std::chrono::seconds(defaultLimit);
        char* end = nullptr;
        errno = 0;
        const long seconds = std::strtol(set, &end, 10);
        if (errno != 0 || *end != '\0' || seconds < 1 || seconds > 3600) return std::chrono::seconds(defaultLimit);
        return std::chrono::seconds(seconds);
    }();
    return limit;
}

// What one run of the engine spends on readings that go past a grace, shared by all of them:
// once it is spent, every later reading has the grace alone, so that a check of many hostile
// files ends in a time of the order of their number times the grace, not times the limit.
std::chrono::seconds grace() { return std::min(timeLimit(), std::chrono::seconds(30)); }
std::chrono::seconds slowAllowance() { return 2 * timeLimit(); }
std::atomic<Clock::rep> slowSpent{0};

Clock::duration limitNow() {
    return Clock::duration(slowSpent.load()) < slowAllowance() ? Clock::duration(timeLimit()) : Clock::duration(grace());
}

void spend(Clock::duration took) {
    if (took > grace()) slowSpent += (took - grace()).count();
}

struct Turn {
    explicit Turn(std::uint64_t count) : large(count >= largeFile) {
        if (large) largeTurns.acquire();
        turns.acquire();
    }
    ~Turn() {
        turns.release();
        if (large) largeTurns.release();
    }
    Turn(const Turn&) = delete;
    Turn& operator=(const Turn&) = delete;
    const bool large;
};

// Starts the reader with its output and messages going to the two pipes given. The child ends
// with this engine (even when it is killed), never dumps core, and meets a CPU and a memory limit
// of its own; between fork and exec it makes only system calls, as a threaded program must.
pid_t start(const std::string& reader, std::vector<char*>& argv, int output, int messages) {
    const pid_t parent = ::getpid();
    files::Fd nothing(::open("/dev/null", O_RDONLY | O_CLOEXEC));
    if (!nothing) return -1;
    const rlimit cpu{cpuSeconds, cpuSeconds + 1};
    const rlimit memory{memoryBytes, memoryBytes};
    const rlimit core{0, 0};
    const pid_t pid = ::fork();
    if (pid != 0) return pid;
    if (::prctl(PR_SET_PDEATHSIG, SIGKILL) != 0 || ::getppid() != parent) ::_exit(127);
    // The first process the system ends when memory runs out, never another of the person's.
    const int badness = ::open("/proc/self/oom_score_adj", O_WRONLY | O_CLOEXEC);
    if (badness >= 0) {
        [[maybe_unused]] const ssize_t written = ::write(badness, "1000", 4);
        ::close(badness);
    }
    if (::dup2(nothing.get(), STDIN_FILENO) < 0 || ::dup2(output, STDOUT_FILENO) < 0 ||
        ::dup2(messages, STDERR_FILENO) < 0) {
        ::_exit(127);
    }
    ::setrlimit(RLIMIT_CPU, &cpu);
    ::setrlimit(RLIMIT_CORE, &core);
#if !defined(__SANITIZE_ADDRESS__)
    // A sanitized reader reserves far more address space than it uses, and is only ever a test's.
    ::setrlimit(RLIMIT_DATA, &memory);
#else
    (void)memory;
#endif
    ::execve(reader.c_str(), argv.data(), environ);
    ::_exit(127);
}

// What the exit status of a reader that was let run to its end says.
Ending endingOf(int status, const std::string& sentence) {
    // Past its CPU time the reader is ended by the system: that too is a reading that took too long.
    const bool stopped = WIFSIGNALED(status) && (WTERMSIG(status) == SIGXCPU || WTERMSIG(status) == SIGKILL);
    if (stopped) return {Ending::Kind::slow, ""};
    if (!WIFEXITED(status)) return {};
    switch (WEXITSTATUS(status)) {
        case 0:
            return {Ending::Kind::done, ""};
        case 3:
            if (!sentence.empty()) return {Ending::Kind::declined, sentence};
            return {};
        case 127:
            return {Ending::Kind::absent, ""};
        default:
            return {};
    }
}

}  // namespace

std::string program() {
    char self[PATH_MAX];
    ssize_t n = ::readlink("/proc/self/exe", self, sizeof self - 1);
    if (n <= 0) return "";
    self[n] = '\0';
    return files::join(files::folderOf(self), "corvellseal-reader");
}

Ending run(const char* mode, const std::string& path, std::uint64_t count, const Sink& sink) {
    const std::string reader = program();
    if (reader.empty() || ::access(reader.c_str(), X_OK) != 0) return {Ending::Kind::absent, ""};
    Turn turn(count);

    int out[2];
    int err[2];
    if (::pipe2(out, O_CLOEXEC) != 0) return {};
    files::Fd outRead(out[0]), outWrite(out[1]);
    if (::pipe2(err, O_CLOEXEC) != 0) return {};
    files::Fd errRead(err[0]), errWrite(err[1]);

    const std::string countText = std::to_string(count);
    std::vector<char*> argv = {const_cast<char*>("corvellseal-reader"), const_cast<char*>(mode),
                               const_cast<char*>(path.c_str()), const_cast<char*>(countText.c_str()), nullptr};
    const pid_t pid = start(reader, argv, outWrite.get(), errWrite.get());
    if (pid < 0) return {};
    signals::holdChild(pid);
    outWrite = files::Fd();
    errWrite = files::Fd();
    // Its end is watched with the pipes, so that a reader that closes them and goes on is still
    // stopped at the limit.
    files::Fd ended(static_cast<int>(::syscall(SYS_pidfd_open, pid, 0)));

    bool wanted = true;
    bool slow = false;
    std::string sentence;
    const auto started = Clock::now();
    const auto deadline = started + limitNow();
    std::vector<char> buffer(1 << 16);
    bool outOpen = true, errOpen = true, running = static_cast<bool>(ended);
    while (outOpen || errOpen || running) {
        pollfd watched[3] = {{outOpen ? outRead.get() : -1, POLLIN, 0},
                             {errOpen ? errRead.get() : -1, POLLIN, 0},
                             {running ? ended.get() : -1, POLLIN, 0}};
        auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now());
        if (left.count() <= 0) {
            slow = true;
            break;
        }
        int ready = ::poll(watched, 3, static_cast<int>(left.count()));
        if (ready < 0 && errno == EINTR) continue;
        if (ready < 0) break;
        if (watched[2].revents != 0) running = false;
        for (int i = 0; i < 2; ++i) {
            if (watched[i].fd < 0 || watched[i].revents == 0) continue;
            ssize_t n = ::read(watched[i].fd, buffer.data(), buffer.size());
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) {
                (i == 0 ? outOpen : errOpen) = false;
                continue;
            }
            std::string_view piece(buffer.data(), static_cast<std::size_t>(n));
            if (i == 0) {
                if (wanted && !sink(piece)) wanted = false;
            } else if (sentence.size() < maxSentence) {
                sentence.append(piece.substr(0, maxSentence - sentence.size()));
            }
        }
        if (!wanted) break;
    }
    if (slow || !wanted) ::kill(pid, SIGKILL);
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    signals::releaseChild(pid);
    spend(Clock::now() - started);

    if (slow) return {Ending::Kind::slow, ""};
    if (!wanted) return {};
    return endingOf(status, sentence);
}

}  // namespace readerprocess
