/*
 * Keeps one temporary path and up to 16 child process ids in atomics, which the termination
 * handler reads to clean up before it exits. Holding fills a place and releasing empties it.
 */
#include "base/signals.h"

#include <atomic>
#include <csignal>
#include <unistd.h>

namespace signals {
namespace {

// Only the pointer is kept, so the caller's string must stay alive and unmoved until it is
// released.
std::atomic<const char*> heldTemp{nullptr};

constexpr int childSlots = 16;
std::atomic<pid_t> heldChildren[childSlots];

// Restricted to calls that are allowed inside a signal handler, hence _exit and no allocation.
extern "C" void onTerminate(int) {
    if (const char* path = heldTemp.load()) ::unlink(path);
    for (auto& slot : heldChildren) {
        if (pid_t pid = slot.load(); pid > 0) ::kill(pid, SIGKILL);
    }
    ::_exit(0);
}

}  // namespace

void install() {
    struct sigaction action {};
    action.sa_handler = onTerminate;
    sigemptyset(&action.sa_mask);
    // Blocks the other two signals while one is handled.
    sigaddset(&action.sa_mask, SIGTERM);
    sigaddset(&action.sa_mask, SIGINT);
    sigaddset(&action.sa_mask, SIGHUP);
    for (int signal : {SIGTERM, SIGINT, SIGHUP}) ::sigaction(signal, &action, nullptr);
    std::signal(SIGPIPE, SIG_IGN);
}

void holdTemp(const char* path) { heldTemp.store(path); }

// Compares addresses, not text: another pointer leaves the held path alone.
void releaseTemp(const char* path) {
    const char* expected = path;
    heldTemp.compare_exchange_strong(expected, nullptr);
}

void holdChild(pid_t pid) {
    for (auto& slot : heldChildren) {
        pid_t empty = 0;
        if (slot.compare_exchange_strong(empty, pid)) return;
    }
}

void releaseChild(pid_t pid) {
    for (auto& slot : heldChildren) {
        pid_t expected = pid;
        if (slot.compare_exchange_strong(expected, 0)) return;
    }
}

}  // namespace signals
