#include "lines.h"

#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace {

constexpr qsizetype chunk = 64 * 1024;

}  // namespace

Lines::Lines(int output, int wake, qsizetype limit)
    : output_(output), wake_(wake), limit_(limit), buffer_(std::min(chunk, limit + 1)) {}

Lines::Next Lines::next() {
    for (;;) {
        const char* data = buffer_.data();
        if (const void* feed = std::memchr(data + scanned_, '\n', end_ - scanned_)) {
            const qsizetype at = static_cast<const char*>(feed) - data;
            qsizetype length = at - start_;
            if (length > 0 && data[at - 1] == '\r') {
                --length;
            }
            line_ = QByteArrayView(data + start_, length);
            start_ = scanned_ = at + 1;
            if (length > limit_) {
                return Next::tooLong;
            }
            if (length > 0) {
                return Next::line;
            }
            continue;
        }
        scanned_ = end_;
        // A carriage return at the end may still be followed by its line feed, and is then no
        // part of the line.
        const bool mayLoseReturn = !ended_ && end_ > start_ && data[end_ - 1] == '\r';
        if (end_ - start_ - (mayLoseReturn ? 1 : 0) > limit_) {
            return Next::tooLong;
        }
        if (ended_) {
            if (start_ == end_) {
                return Next::end;
            }
            // The engine ended in the middle of a line: what it printed is still its last line.
            line_ = QByteArrayView(data + start_, end_ - start_);
            start_ = scanned_ = end_;
            return Next::line;
        }
        if (const std::optional<Next> stop = fill()) {
            return *stop;
        }
    }
}

std::optional<Lines::Next> Lines::fill() {
    if (start_ > 0) {
        std::memmove(buffer_.data(), buffer_.data() + start_, end_ - start_);
        end_ -= start_;
        scanned_ -= start_;
        start_ = 0;
    }
    const qsizetype room = static_cast<qsizetype>(buffer_.size()) - end_;
    if (room < chunk / 2) {
        // A long line: grow, but never past what the longest allowed line needs.
        const qsizetype grown = std::min<qsizetype>(buffer_.size() * 2, limit_ + chunk);
        buffer_.resize(std::max<qsizetype>(grown, end_ + 1));
    }

    pollfd watched[2] = {{output_, POLLIN, 0}, {wake_, POLLIN, 0}};
    while (::poll(watched, 2, -1) < 0) {
        if (errno != EINTR) {
            return Next::broken;
        }
    }
    if (watched[1].revents != 0) {
        return Next::woken;
    }
    for (;;) {
        const ssize_t got = ::read(output_, buffer_.data() + end_, buffer_.size() - end_);
        if (got > 0) {
            end_ += got;
            return std::nullopt;
        }
        if (got == 0) {
            ended_ = true;
            return std::nullopt;
        }
        if (errno != EINTR) {
            return Next::broken;
        }
    }
}
