#pragma once

#include <sys/types.h>

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Reading and writing files so that nobody ever sees half of one: a new file is written where
// nobody can see it, flushed to disc, and only then given its name in one step.
namespace files {

// An open file descriptor, closed when it goes.
class Fd final {
public:
    Fd() = default;
    explicit Fd(int fd) : fd_(fd) {}
    Fd(Fd&& other) noexcept : fd_(other.release()) {}
    Fd& operator=(Fd&& other) noexcept;
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    ~Fd();

    int get() const { return fd_; }
    explicit operator bool() const { return fd_ >= 0; }
    int release();

private:
    int fd_ = -1;
};

// A new file that nobody can see until it is published whole.
class Draft final {
public:
    // Fails with std::system_error when the folder cannot take a new file.
    Draft(const std::string& folder, mode_t mode);
    Draft(const Draft&) = delete;
    Draft& operator=(const Draft&) = delete;
    ~Draft();

    // Appends every byte or fails with std::system_error (no room, for instance).
    void write(std::string_view bytes);
    int fd() const { return fd_.get(); }
    // A path by which a process of this user can read what was written so far.
    std::string readablePath() const;

    // Gives it `name` unless a file of that name exists; then false, and the draft stays unseen.
    bool publish(const std::string& name);
    // Gives it `name` in one step, replacing any file of that name.
    void replace(const std::string& name);

private:
    void flush();
    std::string hiddenName() const;

    std::string folder_;
    Fd folderFd_;
    Fd fd_;
    std::string temp_;  // the hidden name while unpublished; empty for an anonymous file
    std::string tempPath_;
    bool flushed_ = false;
    bool published_ = false;
};

// Memory to read files into, aligned to the page: the kernel copies into such a buffer at full
// speed, and into one that starts elsewhere in a page several times slower.
class ReadBuffer final {
public:
    // Makes room for at least `size` bytes; what it held is lost when it grows.
    void reserve(std::size_t size);
    char* data() const { return bytes_.get(); }
    std::size_t size() const { return size_; }

private:
    struct Free {
        void operator()(char* bytes) const;
    };
    std::unique_ptr<char, Free> bytes_;
    std::size_t size_ = 0;
};

// A path by which a process of this user reads the very file open as `fd`, whatever `path`
// names meanwhile; `path` itself where /proc is not there.
std::string openedPath(int fd, const std::string& path);

// Reads a file that anyone who may write in `base` could have placed there, at `relative` below
// it: no link below `base` is followed, anything but a regular file (a FIFO, a device, a socket)
// is refused at once without waiting on it, and a file larger than `cap` bytes is refused. Nothing
// when there is no such file; any other failure is a std::system_error.
std::optional<std::string> readPlaced(const std::string& base, const std::string& relative, std::size_t cap);

// The names in the folder at `relative` below `base`, under the same rule for links; empty when
// there is no such folder.
std::vector<std::string> namesIn(const std::string& base, const std::string& relative);
// There is a folder at `relative` below `base`, reached without following any link.
bool folderPlaced(const std::string& base, const std::string& relative);

// What stands at `name` in the folder `base`, looked at without following a link: `away` when
// `base` or what is in it cannot be reached at all, `other` for anything but a folder that can
// be opened (a link, a file, a folder that may not be read).
enum class Entry { away, missing, folder, other };
Entry entryIn(const std::string& base, const std::string& name);

// Holds the folder for this process alone while it lives, so that engines running side by side
// take turns at what is kept in it. A killed engine lets go of it at once.
class FolderLock final {
public:
    // Fails with std::system_error when the folder cannot be opened.
    explicit FolderLock(const std::string& folder);

private:
    Fd folder_;
};

// Writes the file whole in one step: a kill leaves the old file or the new one, never a mix.
void writeAtomically(const std::string& path, std::string_view bytes, mode_t mode);

// Creates the folder and its parents as needed.
void makeFolders(const std::string& path, mode_t mode);

// Removes a file or a whole folder; missing is fine.
void remove(const std::string& path);

bool isFolder(const std::string& path);
bool exists(const std::string& path);

std::string folderOf(const std::string& path);
std::string nameOf(const std::string& path);
std::string join(const std::string& folder, const std::string& name);

// Removes hidden temporary files that a killed engine may have left in `folder` or below it.
void sweep(const std::string& folder);

}  // namespace files
