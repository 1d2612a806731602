#include "base/filelock.h"

#include <cerrno>
#include <fcntl.h>
#include <system_error>
#include <unistd.h>

namespace {

// A record lock over the whole file: the kernel drops it when its process ends, and tells
// others which process holds it.
struct flock whole(short type) {
    struct flock lock {};
    lock.l_type = type;
    lock.l_whence = SEEK_SET;
    return lock;
}

}  // namespace

std::optional<FileLock> FileLock::take(const std::string& path) {
    files::Fd fd(::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NOCTTY, 0600));
    if (!fd) throw std::system_error(errno, std::generic_category(), path);
    struct flock lock = whole(F_WRLCK);
    if (::fcntl(fd.get(), F_SETLK, &lock) != 0) {
        if (errno == EACCES || errno == EAGAIN) return std::nullopt;
        throw std::system_error(errno, std::generic_category(), path);
    }
    return FileLock(std::move(fd));
}

std::optional<pid_t> FileLock::holder(const std::string& path) {
    files::Fd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NOCTTY));
    if (!fd) return std::nullopt;
    struct flock lock = whole(F_WRLCK);
    if (::fcntl(fd.get(), F_GETLK, &lock) != 0 || lock.l_type == F_UNLCK || lock.l_pid <= 0) return std::nullopt;
    return lock.l_pid;
}
