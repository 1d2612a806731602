/*
 * Adds watches by path and turns the kernel's packed byte records into a vector of events, each
 * carrying the id its watch was given; take() keeps reading until the descriptor has nothing more
 * to give.
 */
#include "fronts/watch/inotify.h"

#include <cerrno>
#include <cstring>
#include <sys/inotify.h>
#include <system_error>
#include <unistd.h>

Inotify::Inotify() : fd_(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {
    if (!fd_) throw std::system_error(errno, std::generic_category(), "inotify");
}

int Inotify::folder(const std::string& path) {
    // IN_EXCL_UNLINK ends the events of a file that is unlinked but still held open, since its
    // name no longer leads to anything.
    return this->path(path, IN_CLOSE_WRITE | IN_MOVED_TO | IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR |
                                IN_DONT_FOLLOW | IN_EXCL_UNLINK);
}

int Inotify::path(const std::string& path, std::uint32_t mask) { return ::inotify_add_watch(fd_.get(), path.c_str(), mask); }

void Inotify::forget(int watch) {
    if (watch >= 0) ::inotify_rm_watch(fd_.get(), watch);
}

std::vector<Inotify::Event> Inotify::take() {
    std::vector<Event> events;
    alignas(inotify_event) char buffer[64 * 1024];
    for (;;) {
        const ssize_t n = ::read(fd_.get(), buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return events;
        for (ssize_t at = 0; at + static_cast<ssize_t>(sizeof(inotify_event)) <= n;) {
            inotify_event raw;
            std::memcpy(&raw, buffer + at, sizeof raw);
            Event event;
            event.watch = raw.wd;
            event.mask = raw.mask;
            // The kernel pads the name with zero bytes, so raw.len can exceed it: "a.txt" in a
            // field of 16 still gives five characters.
            if (raw.len > 0) event.name.assign(buffer + at + sizeof raw, ::strnlen(buffer + at + sizeof raw, raw.len));
            events.push_back(std::move(event));
            at += static_cast<ssize_t>(sizeof raw + raw.len);
        }
    }
}
