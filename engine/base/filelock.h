#pragma once

#include "base/files.h"

#include <sys/types.h>

#include <optional>
#include <string>

// A lock on a file that only one process holds at a time and that ends with it, however it ends.
// The holder's process id can be asked by others, so that it can be told to stop.
class FileLock final {
public:
    // Nothing when another process holds it; fails with std::system_error when the file cannot
    // be made.
    static std::optional<FileLock> take(const std::string& path);
    // The process that holds it, or nothing when none does.
    static std::optional<pid_t> holder(const std::string& path);

    int fd() const { return fd_.get(); }

private:
    explicit FileLock(files::Fd fd) : fd_(std::move(fd)) {}
    files::Fd fd_;
};
