#include "frame/content.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <limits>
#include <new>

namespace reader {
namespace {

constexpr std::size_t firstPiece = 1 << 16;

// Room for the whole count when the input is a file that holds it; otherwise room that grows
// as the bytes arrive, so that a large count on a short input takes no large allocation.
std::size_t firstRoom(int fd, std::size_t wanted) {
    struct stat status {};
    if (fstat(fd, &status) == 0 && S_ISREG(status.st_mode) && status.st_size > 0) {
        return std::min(wanted, static_cast<std::size_t>(status.st_size));
    }
    return std::min(wanted, firstPiece);
}

}  // namespace

std::optional<Bytes> readContent(int fd, std::int64_t count) {
    if (count <= 0 ||
        static_cast<std::uint64_t>(count) > std::numeric_limits<std::size_t>::max()) {
        return std::nullopt;
    }
    const auto wanted = static_cast<std::size_t>(count);
    std::size_t room = firstRoom(fd, wanted);
    std::unique_ptr<std::uint8_t[]> data(new (std::nothrow) std::uint8_t[room]);
    std::size_t size = 0;
    while (data != nullptr && size < wanted) {
        if (size == room) {
            const std::size_t larger = room <= wanted / 2 ? room * 2 : wanted;
            std::unique_ptr<std::uint8_t[]> grown(new (std::nothrow) std::uint8_t[larger]);
            if (grown != nullptr) {
                std::memcpy(grown.get(), data.get(), size);
                room = larger;
            }
            data = std::move(grown);
            continue;
        }
        const ssize_t got = read(fd, data.get() + size, room - size);
        if (got > 0) {
            size += static_cast<std::size_t>(got);
        } else if (got == 0 || errno != EINTR) {
            return std::nullopt;
        }
    }
    if (data == nullptr) {
        return std::nullopt;
    }
    return Bytes(std::move(data), size);
}

}  // namespace reader
