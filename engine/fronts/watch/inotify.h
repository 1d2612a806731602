#pragma once

#include "base/files.h"

#include <cstdint>
#include <string>
#include <vector>

// The kernel's file change notices, read without blocking from one descriptor that the main
// loop polls.
class Inotify final {
public:
    Inotify();

    struct Event {
        int watch = -1;
        std::uint32_t mask = 0;
        std::string name;  // of the file in the watched folder; empty for the folder itself
    };

    // Complete files arriving in a folder (closed after writing, or moved in), and the folder
    // going away. A folder that is itself a link is not watched. Gives -1 when it cannot watch.
    int folder(const std::string& path);
    // Changes of one file or folder, as `mask` asks; -1 when it cannot watch.
    int path(const std::string& path, std::uint32_t mask);
    void forget(int watch);

    // Every event waiting now; an overflow of the kernel's queue comes as an event with
    // IN_Q_OVERFLOW and watch -1.
    std::vector<Event> take();
    int fd() const { return fd_.get(); }

private:
    files::Fd fd_;
};
