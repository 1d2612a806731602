#include "base/channels.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdint>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/common_interface_defs.h>
#endif

#include "base/base.h"

namespace reader {
namespace {

int resultFd = STDOUT_FILENO;
int messageFd = STDERR_FILENO;
std::atomic<bool> ending{false};

// Page threads may meet their end at the same moment; the first one's way out is the only one,
// and the others wait for it, so a sentence is never cut short or written twice.
void endOnce() {
    if (ending.exchange(true)) {
        for (;;) {
            poll(nullptr, 0, -1);
        }
    }
}

}  // namespace

bool occupyStandardStreams() {
    // Standard input is never read: whatever the caller left there, a socket or a file open for
    // writing, would otherwise stay a way out that the closure does not see.
    const int nothing = open("/dev/null", O_RDONLY);
    if (nothing < 0 || (nothing != STDIN_FILENO && dup2(nothing, STDIN_FILENO) < 0)) {
        return false;
    }
    if (nothing != STDIN_FILENO) {
        close(nothing);
    }
    for (int fd = STDOUT_FILENO; fd <= STDERR_FILENO; ++fd) {
        if (fcntl(fd, F_GETFD) < 0 && open("/dev/null", O_RDWR) != fd) {
            return false;
        }
    }
    return true;
}

bool setChannelsAside() {
    const int quiet = open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (quiet < 0) {
        return false;
    }
    const int realOutput = fcntl(STDOUT_FILENO, F_DUPFD_CLOEXEC, 3);
    const int realError = fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 3);
    const bool moved = realOutput >= 0 && realError >= 0 && dup2(quiet, STDOUT_FILENO) >= 0 &&
                       dup2(quiet, STDERR_FILENO) >= 0;
    close(quiet);
    if (!moved) {
        return false;
    }
    resultFd = realOutput;
    messageFd = realError;
#if defined(__SANITIZE_ADDRESS__)
    // In a sanitized build a report must reach the caller; the closure leaves it no file to go to.
    __sanitizer_set_report_fd(reinterpret_cast<void*>(static_cast<std::intptr_t>(realError)));
#endif
    return true;
}

int resultChannel() { return resultFd; }

int messageChannel() { return messageFd; }

bool writeAll(int fd, std::span<const char> bytes) {
    while (!bytes.empty()) {
        const ssize_t written = write(fd, bytes.data(), bytes.size());
        if (written > 0) {
            bytes = bytes.subspan(static_cast<std::size_t>(written));
        } else if (written < 0 && errno == EAGAIN) {
            pollfd ready{fd, POLLOUT, 0};
            if (poll(&ready, 1, -1) < 0 && errno != EINTR) {
                return false;
            }
        } else if (!(written < 0 && errno == EINTR)) {
            return false;
        }
    }
    return true;
}

// The process ends with _exit: no library's exit handler may run, and no output a library left
// in a stdio buffer may follow the result.
void stop(std::string_view message) {
    endOnce();
    writeAll(messageChannel(), message);
    _exit(3);
}

void unreadable() {
    endOnce();
    _exit(2);
}

void writeResult(std::span<const std::uint8_t> bytes) {
    endOnce();
    const std::span<const char> text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    if (!writeAll(resultChannel(), text)) {
        _exit(2);
    }
}

void writeResult(std::span<const std::string_view> parts) {
    endOnce();
    for (const std::string_view part : parts) {
        if (!writeAll(resultChannel(), part)) {
            _exit(2);
        }
    }
}

}  // namespace reader
