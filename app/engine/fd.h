#pragma once

#include <unistd.h>

#include <optional>
#include <utility>

// A file descriptor that is closed when its owner goes, whichever way it goes.
class Fd final {
public:
    Fd() = default;
    explicit Fd(int fd) : fd_(fd) {}
    Fd(Fd&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
    Fd& operator=(Fd&& other) noexcept {
        if (this != &other) {
            close();
            fd_ = std::exchange(other.fd_, -1);
        }
        return *this;
    }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    ~Fd() { close(); }

    int get() const { return fd_; }

    void close() {
        if (fd_ >= 0) {
            ::close(fd_);
            fd_ = -1;
        }
    }

private:
    int fd_ = -1;
};

// Both ends of a new pipe, closed on exec so that no other child inherits them.
struct Pipe {
    Fd read;
    Fd write;

    // Nothing when the system has no descriptors left.
    static std::optional<Pipe> open(int flags = 0);
};
