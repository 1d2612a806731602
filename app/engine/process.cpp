#include "process.h"

#include "path_bytes.h"

#include <QFile>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <chrono>
#include <thread>
#include <unordered_set>
#include <utility>
#include <vector>

extern char** environ;

namespace {

constexpr int pipeSize = 1024 * 1024;
// How long a terminated engine has to end on its own before it is killed. Ours ends at once.
constexpr auto grace = std::chrono::seconds(2);

// The engines that have not been reaped yet, the calls under way, and whether the application is
// closing. Never destroyed, since worker threads may still use it while the application exits.
struct Registry {
    std::mutex mutex;
    std::unordered_set<Process*> live;
    int calls = 0;
    bool closing = false;
    // Set while closing, until nothing is left; then the application may end.
    std::function<void()> idle;
    bool closed = false;

    // Under the lock: tells the closing application, once, that nothing is left.
    void settle() {
        if (closing && !closed && calls == 0 && live.empty()) {
            closed = true;
            std::exchange(idle, nullptr)();
        }
    }
};

Registry& registry() {
    static Registry* const engines = new Registry;
    return *engines;
}

// The spawn settings: no signal blocked and every signal at its default, whatever this thread
// blocks or the application ignores, so that SIGTERM always reaches the engine.
class SpawnSettings final {
public:
    explicit SpawnSettings(int output) {
        posix_spawn_file_actions_init(&actions_);
        posix_spawn_file_actions_addopen(&actions_, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
        posix_spawn_file_actions_adddup2(&actions_, output, STDOUT_FILENO);
        posix_spawn_file_actions_addopen(&actions_, STDERR_FILENO, "/dev/null", O_WRONLY, 0);

        posix_spawnattr_init(&attributes_);
        sigset_t none;
        sigemptyset(&none);
        posix_spawnattr_setsigmask(&attributes_, &none);
        sigset_t all;
        sigfillset(&all);
        posix_spawnattr_setsigdefault(&attributes_, &all);
        posix_spawnattr_setflags(&attributes_, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    }
    ~SpawnSettings() {
        posix_spawnattr_destroy(&attributes_);
        posix_spawn_file_actions_destroy(&actions_);
    }
    SpawnSettings(const SpawnSettings&) = delete;
    SpawnSettings& operator=(const SpawnSettings&) = delete;

    const posix_spawn_file_actions_t* actions() const { return &actions_; }
    const posix_spawnattr_t* attributes() const { return &attributes_; }

private:
    posix_spawn_file_actions_t actions_;
    posix_spawnattr_t attributes_;
};

}  // namespace

std::optional<Pipe> Pipe::open(int flags) {
    int ends[2];
    if (::pipe2(ends, O_CLOEXEC | flags) != 0) {
        return std::nullopt;
    }
    return Pipe{Fd(ends[0]), Fd(ends[1])};
}

Process::Counted::Counted() {
    std::lock_guard lock(registry().mutex);
    ++registry().calls;
}

Process::Counted::~Counted() {
    std::lock_guard lock(registry().mutex);
    --registry().calls;
    registry().settle();
}

std::variant<Process::Started, Process::Unstarted> Process::start(const QString& program, const QStringList& arguments,
                                                             Work work) {
    std::optional<Pipe> output = Pipe::open();
    if (!output) {
        return Unstarted::failed;
    }
    // A roomier pipe lets an engine that prints fast run ahead instead of waking the reader for
    // every few lines. Where the system allows less, the usual size does as well.
    ::fcntl(output->read.get(), F_SETPIPE_SZ, pipeSize);

    const QByteArray path = paths::toBytes(program);
    std::vector<QByteArray> encoded{path};
    for (const QString& argument : arguments) {
        encoded.push_back(paths::toBytes(argument));
    }
    std::vector<char*> argv;
    for (QByteArray& argument : encoded) {
        argv.push_back(argument.data());
    }
    argv.push_back(nullptr);

    const SpawnSettings settings(output->write.get());
    std::shared_ptr<Process> process;
    {
        // Started and listed in one step, so that closing sees every engine there is.
        std::lock_guard lock(registry().mutex);
        if (registry().closed || (registry().closing && work == Work::reads)) {
            return Unstarted::failed;
        }
        pid_t pid = 0;
        if (const int error = posix_spawn(&pid, path.constData(), settings.actions(), settings.attributes(),
                                          argv.data(), environ);
            error != 0) {
            return error == E2BIG ? Unstarted::tooManyArguments : Unstarted::failed;
        }
        process = std::make_shared<Process>(pid, work);
        registry().live.insert(process.get());
    }
    output->write.close();
    std::thread([process] { process->reap(); }).detach();
    return Started{process, std::move(output->read)};
}

void Process::close(std::function<void()> idle) {
    Registry& engines = registry();
    std::lock_guard lock(engines.mutex);
    if (engines.closing) {
        return;
    }
    engines.closing = true;
    engines.idle = std::move(idle);
    for (Process* process : engines.live) {
        if (process->work_ == Work::reads) {
            process->terminate();
        }
    }
    engines.settle();
}

void Process::terminate() {
    std::lock_guard lock(mutex_);
    if (ended_ || terminated_) {
        return;
    }
    terminated_ = true;
    ::kill(pid_, SIGTERM);
    std::thread([self = shared_from_this()] {
        std::this_thread::sleep_for(grace);
        self->kill();
    }).detach();
}

void Process::kill() {
    std::lock_guard lock(mutex_);
    if (!ended_) {
        ::kill(pid_, SIGKILL);
    }
}

void Process::reap() {
    // Wait without reaping first, so that the id stays ours until `ended_` is set under the lock.
    siginfo_t info;
    while (::waitid(P_PID, pid_, &info, WEXITED | WNOWAIT) != 0 && errno == EINTR) {
    }
    {
        std::lock_guard lock(mutex_);
        while (::waitpid(pid_, nullptr, 0) < 0 && errno == EINTR) {
        }
        ended_ = true;
    }
    std::lock_guard lock(registry().mutex);
    registry().live.erase(this);
    registry().settle();
}
