/*
 * Puts new files in place under their names in one step, and reads files and folders through
 * descriptors opened relative to one another. A Draft takes bytes through write(), and publish()
 * or replace() flushes it before the name appears; writeAtomically() tries publish() first and
 * falls back to replace() on the same draft. readPlaced(), namesIn() and folderPlaced() share
 * folderBelow(), which walks down from a base folder one part at a time. Failures travel in errno
 * until fail() turns them into a std::system_error. Hidden names share one prefix, by which
 * sweep() finds leftovers.
 */
#include "base/files.h"

#include "base/signals.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <filesystem>
#include <sys/file.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>
#include <vector>

namespace files {
namespace {

// Both hiddenName() and sweep() rely on this prefix: whatever starts with it counts as temporary
// and may be deleted once old.
constexpr std::string_view tempPrefix = ".tolvane-";

// Reads errno, so it has to follow the failing call directly; code that finds a fault by its own
// check sets errno first.
[[noreturn]] void fail(const std::string& what) {
    throw std::system_error(errno, std::generic_category(), what);
}

std::string randomHex() {
    unsigned char bytes[8];
    std::size_t got = 0;
    while (got < sizeof bytes) {
        // getrandom may be interrupted or give fewer bytes than asked, so the loop goes on from
        // `got` until all eight are there, which makes 16 hex digits.
        ssize_t n = ::getrandom(bytes + got, sizeof bytes - got, 0);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) fail("random");
        got += static_cast<std::size_t>(n);
    }
    static const char digits[] = "0123456789abcdef";
    std::string hex;
    for (unsigned char b : bytes) {
        hex += digits[b >> 4];
        hex += digits[b & 15];
    }
    return hex;
}

// Looked up once and kept for the life of the process. An anonymous draft gets its name through
// /proc/self/fd, so without it the constructor goes straight to a hidden file.
bool procWorks() {
    static const bool works = ::access("/proc/self/fd", X_OK) == 0;
    return works;
}

// Link without replacing, on file systems with and without hard links.
int linkNoReplace(int fromDir, const std::string& from, int toDir, const std::string& to) {
    // Returns 0 once the file stands at `to`, or -1 with the reason in errno. A hard link refuses
    // an existing target by itself; the old name goes only after the new one is there.
    if (::linkat(fromDir, from.c_str(), toDir, to.c_str(), 0) == 0) {
        ::unlinkat(fromDir, from.c_str(), 0);
        return 0;
    }
    // A taken name is a final answer. Other errors, such as a file system without hard links, lead
    // on to the next way.
    if (errno == EEXIST) return -1;
    if (::renameat2(fromDir, from.c_str(), toDir, to.c_str(), RENAME_NOREPLACE) == 0) return 0;
    if (errno == EEXIST) return -1;
    struct stat seen {};
    if (::fstatat(toDir, to.c_str(), &seen, AT_SYMLINK_NOFOLLOW) == 0) {
        errno = EEXIST;
        return -1;
    }
    return ::renameat(fromDir, from.c_str(), toDir, to.c_str());
}

}  // namespace

Fd& Fd::operator=(Fd&& other) noexcept {
    // Without this test a self-move would close the descriptor and then keep its dead number.
    if (this != &other) {
        if (fd_ >= 0) ::close(fd_);
        fd_ = other.release();
    }
    return *this;
}

Fd::~Fd() {
    if (fd_ >= 0) ::close(fd_);
}

// Hands ownership to the caller, who must now close the descriptor; the -1 left behind keeps the
// destructor from closing it too.
int Fd::release() {
    int fd = fd_;
    fd_ = -1;
    return fd;
}

Draft::Draft(const std::string& folder, mode_t mode) : folder_(folder) {
    // The folder stays open for the draft's whole life, and naming, renaming and unlinking go
    // through this descriptor, so they stay in the same folder even if its path is renamed
    // meanwhile.
    folderFd_ = Fd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!folderFd_) fail(folder);
    if (procWorks()) {
        // O_TMPFILE makes a file with no name at all, which the kernel frees when the descriptor
        // closes, even after a kill. `temp_` stays empty, and that is how the other methods tell
        // this kind of draft.
        fd_ = Fd(::openat(folderFd_.get(), ".", O_TMPFILE | O_RDWR | O_CLOEXEC, mode));
        if (fd_) return;
        // These errors can mean that the kernel or the file system has no O_TMPFILE, so a hidden
        // name is tried instead; others, such as a full disc or a missing permission, are reported
        // at once.
        if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL && errno != ENOENT) fail(folder);
    }
    for (int attempt = 0; attempt < 100 && !fd_; ++attempt) {
        temp_ = hiddenName();
        // O_EXCL makes a name already in use fail with EEXIST instead of opening somebody else's
        // file; the loop then draws another name, up to 100 times.
        fd_ = Fd(::openat(folderFd_.get(), temp_.c_str(), O_CREAT | O_EXCL | O_RDWR | O_CLOEXEC, mode));
        if (!fd_ && errno != EEXIST) fail(folder);
    }
    if (!fd_) fail(folder);
    tempPath_ = join(folder_, temp_);
    signals::holdTemp(tempPath_.c_str());
}

Draft::~Draft() {
    // Only an unpublished hidden name is removed. After publishing, that name has been moved away,
    // and an anonymous file needs no cleaning up.
    if (!temp_.empty() && !published_) ::unlinkat(folderFd_.get(), temp_.c_str(), 0);
    if (!tempPath_.empty()) signals::releaseTemp(tempPath_.c_str());
}

std::string Draft::hiddenName() const { return std::string(tempPrefix) + randomHex() + ".part"; }

void Draft::write(std::string_view bytes) {
    while (!bytes.empty()) {
        ssize_t n = ::write(fd_.get(), bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) fail(folder_);
        // A write that takes nothing sets no errno and would loop for ever, so it is reported as a
        // full disc.
        if (n == 0) {
            errno = ENOSPC;
            fail(folder_);
        }
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    // Bytes added after an earlier flush need another one before the file may get its name.
    flushed_ = false;
}

std::string Draft::readablePath() const {
    if (!temp_.empty()) return tempPath_;
    // Uses the process id rather than "self", because another process would find its own
    // descriptors under "self". The path holds only while this process keeps the draft open.
    return "/proc/" + std::to_string(::getpid()) + "/fd/" + std::to_string(fd_.get());
}

void Draft::flush() {
    if (flushed_) return;
    if (::fsync(fd_.get()) != 0) fail(folder_);
    flushed_ = true;
}

bool Draft::publish(const std::string& name) {
    // The data must be on disc before the name is: otherwise a crash could leave the name on an
    // empty or partial file.
    flush();
    if (temp_.empty()) {
        std::string self = "/proc/self/fd/" + std::to_string(fd_.get());
        // AT_SYMLINK_FOLLOW links the open file behind the /proc entry rather than the entry
        // itself. linkat does not replace, so a taken name gives EEXIST and the draft remains
        // usable for replace().
        if (::linkat(AT_FDCWD, self.c_str(), folderFd_.get(), name.c_str(), AT_SYMLINK_FOLLOW) != 0) {
            if (errno == EEXIST) return false;
            fail(folder_);
        }
    } else {
        if (linkNoReplace(folderFd_.get(), temp_, folderFd_.get(), name) != 0) {
            if (errno == EEXIST) return false;
            fail(folder_);
        }
    }
    published_ = true;
    ::fsync(folderFd_.get());
    return true;
}

void Draft::replace(const std::string& name) {
    flush();
    // Linking cannot replace a file but renaming can, and a rename needs a source name, so an
    // anonymous draft is first linked under a hidden one.
    if (temp_.empty()) {
        std::string self = "/proc/self/fd/" + std::to_string(fd_.get());
        for (int attempt = 0; attempt < 100 && temp_.empty(); ++attempt) {
            std::string hidden = hiddenName();
            if (::linkat(AT_FDCWD, self.c_str(), folderFd_.get(), hidden.c_str(), AT_SYMLINK_FOLLOW) == 0) {
                // From here the draft counts as a named one, so the destructor removes the hidden
                // name if the rename below fails.
                temp_ = hidden;
                tempPath_ = join(folder_, temp_);
                signals::holdTemp(tempPath_.c_str());
            } else if (errno != EEXIST) {
                fail(folder_);
            }
        }
        if (temp_.empty()) fail(folder_);
    }
    if (::renameat(folderFd_.get(), temp_.c_str(), folderFd_.get(), name.c_str()) != 0) fail(folder_);
    published_ = true;
    ::fsync(folderFd_.get());
}

std::string openedPath(int fd, const std::string& path) {
    if (!procWorks()) return path;
    return "/proc/" + std::to_string(::getpid()) + "/fd/" + std::to_string(fd);
}

void ReadBuffer::Free::operator()(char* bytes) const { std::free(bytes); }

void ReadBuffer::reserve(std::size_t size) {
    if (size <= size_) return;
    const std::size_t page = 4096;
    // Rounded up to whole pages, as aligned_alloc wants a multiple of the alignment: 5000 gives
    // (5000 + 4095) / 4096 = 2 pages, 8192 bytes. A later request for 8000 then changes nothing.
    const std::size_t rounded = (size + page - 1) / page * page;
    char* bytes = static_cast<char*>(std::aligned_alloc(page, rounded));
    if (bytes == nullptr) throw std::bad_alloc();
    // The old block is freed only now, so a failed allocation leaves the buffer as it was.
    // Pointers from data() are invalid after this.
    bytes_.reset(bytes);
    size_ = rounded;
}

namespace {

// The folder at `relative` below the open folder `base`, reached without following any link.
Fd folderBelow(Fd base, const std::string& relative) {
    // An invalid `base` is passed back untouched, so the caller can still read errno from its own
    // open.
    if (!base) return base;
    std::size_t at = 0;
    while (at < relative.size()) {
        std::size_t slash = relative.find('/', at);
        if (slash == std::string::npos) slash = relative.size();
        const std::string part = relative.substr(at, slash - at);
        at = slash + 1;
        // Doubled slashes and "." add no step: "a//./b" opens "a" and then "b". An empty
        // `relative` gives back `base` itself.
        if (part.empty() || part == ".") continue;
        // Each part is opened from the folder before it, which the assignment closes only after
        // the open has run. O_NOFOLLOW covers just the last part of a path, hence one part per
        // call.
        base = Fd(::openat(base.get(), part.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
        if (!base) return base;
    }
    return base;
}

// Splits "a/b/c" into "a/b" and "c".
std::pair<std::string, std::string> lastPart(const std::string& relative) {
    std::size_t slash = relative.find_last_of('/');
    if (slash == std::string::npos) return {"", relative};
    return {relative.substr(0, slash), relative.substr(slash + 1)};
}

// ENOTDIR counts as well: when "a" is a plain file, nothing can exist at "a/b".
bool missing(int error) { return error == ENOENT || error == ENOTDIR; }

}  // namespace

std::optional<std::string> readPlaced(const std::string& base, const std::string& relative, std::size_t cap) {
    const auto [folderPart, name] = lastPart(relative);
    Fd folder = folderBelow(Fd(::open(base.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)), folderPart);
    if (!folder) {
        if (missing(errno)) return std::nullopt;
        fail(files::join(base, relative));
    }
    const std::string path = files::join(base, relative);
    // Looked at before opening, so that a FIFO or a device is never opened at all.
    struct stat before {};
    if (::fstatat(folder.get(), name.c_str(), &before, AT_SYMLINK_NOFOLLOW) != 0) {
        if (missing(errno)) return std::nullopt;
        fail(path);
    }
    if (S_ISLNK(before.st_mode)) {
        // The stat succeeded, so errno holds no reason yet; fail() needs one.
        errno = ELOOP;
        fail(path);
    }
    if (!S_ISREG(before.st_mode)) {
        errno = EINVAL;
        fail(path);
    }
    // O_NONBLOCK keeps the open from waiting should a FIFO have taken the name since the look
    // above.
    Fd fd(::openat(folder.get(), name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (!fd) {
        if (missing(errno)) return std::nullopt;
        fail(path);
    }
    // Whatever was opened must be the regular file looked at, not one swapped in meanwhile.
    struct stat seen {};
    if (::fstat(fd.get(), &seen) != 0) fail(path);
    // Device and inode number together identify a file; the inode number alone may recur on
    // another file system.
    if (!S_ISREG(seen.st_mode) || seen.st_ino != before.st_ino || seen.st_dev != before.st_dev) {
        errno = EINVAL;
        fail(path);
    }
    // Refuses a large file before reading any of it; a file of exactly `cap` bytes passes.
    if (static_cast<std::uint64_t>(seen.st_size) > cap) {
        errno = EFBIG;
        fail(path);
    }
    std::string bytes;
    char buffer[65536];
    for (;;) {
        ssize_t n = ::read(fd.get(), buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) fail(path);
        if (n == 0) break;
        // A file that grows while it is read is held to the same cap.
        if (bytes.size() + static_cast<std::size_t>(n) > cap) {
            errno = EFBIG;
            fail(path);
        }
        bytes.append(buffer, static_cast<std::size_t>(n));
    }
    return bytes;
}

std::vector<std::string> namesIn(const std::string& base, const std::string& relative) {
    Fd folder = folderBelow(Fd(::open(base.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)), relative);
    if (!folder) {
        if (missing(errno)) return {};
        fail(files::join(base, relative));
    }
    DIR* open = ::fdopendir(folder.get());
    if (open == nullptr) fail(files::join(base, relative));
    // On success the stream owns the descriptor and closedir closes it; without this release it
    // would be closed twice. When fdopendir fails, `folder` still closes it.
    folder.release();
    std::vector<std::string> names;
    while (const dirent* entry = ::readdir(open)) {
        const std::string name = entry->d_name;
        if (name != "." && name != "..") names.push_back(name);
    }
    ::closedir(open);
    // readdir gives names in no fixed order; sorting makes the result repeatable.
    std::sort(names.begin(), names.end());
    return names;
}

bool folderPlaced(const std::string& base, const std::string& relative) {
    return static_cast<bool>(folderBelow(Fd(::open(base.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)), relative));
}

Entry entryIn(const std::string& base, const std::string& name) {
    // Refused for what stands there, as against a folder or a disc that does not answer.
    const auto refused = [](int error) { return error == EACCES || error == EPERM || error == ELOOP || error == ENOTDIR; };
    Fd folder(::open(base.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!folder) return Entry::away;
    struct stat seen {};
    if (::fstatat(folder.get(), name.c_str(), &seen, AT_SYMLINK_NOFOLLOW) != 0) {
        if (errno == ENOENT) return Entry::missing;
        return refused(errno) ? Entry::other : Entry::away;
    }
    if (!S_ISDIR(seen.st_mode)) return Entry::other;
    // The stat does not tell whether the folder may be read, so it is really opened: a denied
    // permission gives `other`, a disc error `away`.
    Fd inside(::openat(folder.get(), name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    if (!inside) return refused(errno) ? Entry::other : Entry::away;
    return Entry::folder;
}

FolderLock::FolderLock(const std::string& folder) : folder_(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)) {
    if (!folder_) fail(folder);
    // Waits until the lock is free, and starts again after a signal. The lock belongs to this open
    // descriptor, so a second FolderLock on the same folder waits even within one process; closing
    // `folder_` releases it.
    while (::flock(folder_.get(), LOCK_EX) != 0) {
        if (errno != EINTR) fail(folder);
    }
}

// The file put in place is a new one: it takes `mode`, less the umask, not the mode of the file it
// replaces, and a link standing at `path` is itself replaced.
void writeAtomically(const std::string& path, std::string_view bytes, mode_t mode) {
    Draft draft(folderOf(path), mode);
    draft.write(bytes);
    // A new file is linked straight into place, which leaves nothing behind whenever the engine
    // is killed; only replacing one needs a hidden name for a moment.
    if (!draft.publish(nameOf(path))) draft.replace(nameOf(path));
}

void makeFolders(const std::string& path, mode_t mode) {
    std::string sofar;
    std::size_t at = 0;
    while (at != std::string::npos) {
        std::size_t next = path.find('/', at + 1);
        // Grows by one part a round: "/a/b" gives "/a", then "/a/b", where `next` is npos and ends
        // the loop.
        sofar = path.substr(0, next);
        at = next;
        if (sofar.empty() || sofar == "/") continue;
        if (::mkdir(sofar.c_str(), mode) != 0 && errno != EEXIST) fail(sofar);
    }
    // EEXIST was accepted above whatever stood there, so a plain file at `path` is caught only
    // here.
    if (!isFolder(path)) {
        errno = ENOTDIR;
        fail(path);
    }
}

void remove(const std::string& path) {
    std::error_code ignored;
    // Failures are dropped, so a caller that must know has to look afterwards. A link is removed
    // itself, not what it points to.
    std::filesystem::remove_all(path, ignored);
}

bool isFolder(const std::string& path) {
    struct stat seen {};
    return ::stat(path.c_str(), &seen) == 0 && S_ISDIR(seen.st_mode);
}

bool exists(const std::string& path) {
    struct stat seen {};
    // lstat does not follow links, so a link to nothing still exists here, while isFolder()
    // follows links.
    return ::lstat(path.c_str(), &seen) == 0;
}

// Pairs with nameOf(): "a/b" gives "a" and "b", "b" gives "." and "b", "/b" gives "/" and "b".
std::string folderOf(const std::string& path) {
    std::size_t slash = path.find_last_of('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

std::string nameOf(const std::string& path) {
    std::size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string join(const std::string& folder, const std::string& name) {
    if (folder.empty()) return name;
    if (folder.back() == '/') return folder + name;
    return folder + "/" + name;
}

void sweep(const std::string& folder) {
    std::error_code problem;
    const auto now = std::filesystem::file_time_type::clock::now();
    std::vector<std::filesystem::path> stale;
    const std::filesystem::recursive_directory_iterator end;
    for (std::filesystem::recursive_directory_iterator entry(folder, problem); !problem && entry != end;
         entry.increment(problem)) {
        const std::string name = entry->path().filename().string();
        if (name.rfind(tempPrefix, 0) != 0) continue;
        // A match is removed whole, so there is no need to walk inside it.
        entry.disable_recursion_pending();
        std::error_code ignored;
        auto written = std::filesystem::last_write_time(entry->path(), ignored);
        // A temporary file of a running engine lives for moments; an old one is left over.
        if (!ignored && now - written > std::chrono::minutes(10)) stale.push_back(entry->path());
    }
    // Removal waits until the walk is over, so that the iterator does not lose entries under its
    // feet. If the walk stopped on an error, what was found so far still goes.
    for (const auto& path : stale) {
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
    }
}

}  // namespace files
