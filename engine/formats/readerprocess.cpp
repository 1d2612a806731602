#include "formats/readerprocess.h"

#include "base/files.h"
#include "base/signals.h"

#include <cerrno>
#include <chrono>
#include <climits>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <semaphore>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace readerprocess {
namespace {

// Readers may hold a large picture in memory each, so only a few run at once.
std::counting_semaphore<2> turns(2);
constexpr auto timeLimit = std::chrono::minutes(2);
constexpr std::size_t maxSentence = 4096;

struct Turn {
    Turn() { turns.acquire(); }
    ~Turn() { turns.release(); }
};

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
    Turn turn;

    int out[2];
    int err[2];
    if (::pipe2(out, O_CLOEXEC) != 0) return {};
    files::Fd outRead(out[0]), outWrite(out[1]);
    if (::pipe2(err, O_CLOEXEC) != 0) return {};
    files::Fd errRead(err[0]), errWrite(err[1]);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, outWrite.get(), STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, errWrite.get(), STDERR_FILENO);
    const std::string countText = std::to_string(count);
    std::vector<char*> argv = {const_cast<char*>("corvellseal-reader"), const_cast<char*>(mode),
                               const_cast<char*>(path.c_str()), const_cast<char*>(countText.c_str()), nullptr};
    pid_t pid = 0;
    int spawned = ::posix_spawn(&pid, reader.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) return {Ending::Kind::absent, ""};
    signals::holdChild(pid);
    outWrite = files::Fd();
    errWrite = files::Fd();

    bool wanted = true;
    bool slow = false;
    std::string sentence;
    const auto deadline = std::chrono::steady_clock::now() + timeLimit;
    std::vector<char> buffer(1 << 16);
    bool outOpen = true, errOpen = true;
    while (outOpen || errOpen) {
        pollfd watched[2] = {{outOpen ? outRead.get() : -1, POLLIN, 0}, {errOpen ? errRead.get() : -1, POLLIN, 0}};
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            slow = true;
            break;
        }
        int ready = ::poll(watched, 2, static_cast<int>(left.count()));
        if (ready < 0 && errno == EINTR) continue;
        if (ready < 0) break;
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

    if (slow) return {Ending::Kind::slow, ""};
    if (!wanted || !WIFEXITED(status)) return {};
    switch (WEXITSTATUS(status)) {
        case 0:
            return {Ending::Kind::done, ""};
        case 3:
            if (!sentence.empty()) return {Ending::Kind::declined, sentence};
            return {};
        default:
            return {};
    }
}

}  // namespace readerprocess
