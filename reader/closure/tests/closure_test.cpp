// The closure itself, tried from inside a process that put it in force.

#include <mqueue.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/time.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <map>
#include <set>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "launch.h"
#include "scratch.h"

namespace {

// A socket of the test's own, bound in the scratch directory, that the closed process aims at.
class Listener final {
public:
    Listener(const Scratch& scratch, const char* name, int type) {
        // Non-blocking, so that reached() answers at once when nothing has arrived; a blocking
        // socket would hang the test in the very case it hopes for. Close-on-exec keeps the
        // descriptor out of the sleep that Other spawns.
        fd_ = socket(AF_UNIX, type | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::snprintf(address.sun_path, sizeof address.sun_path, "%s", (scratch.path() / name).c_str());
        // Binding creates the socket's file in the scratch directory, and closing the descriptor
        // later does not remove it. Only a stream socket is put to listening, since a datagram
        // socket does not support it.
        if (fd_ < 0 || bind(fd_, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
            (type == SOCK_STREAM && listen(fd_, 4) != 0)) {
            throw std::runtime_error("no listener");
        }
        type_ = type;
    }
    ~Listener() { close(fd_); }
    Listener(const Listener&) = delete;
    Listener& operator=(const Listener&) = delete;

    // Whether anything arrived: a connection or a datagram.
    bool reached() const {
        char byte = 0;
        if (type_ == SOCK_STREAM) {
            // Takes the waiting connection off the queue, so a second call would answer for the
            // next one. With none waiting, accept4 fails at once and the answer is false.
            const int connection = accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC);
            if (connection >= 0) close(connection);
            return connection >= 0;
        }
        // An empty datagram gives 0 and still counts as arrived; only a failure, such as EAGAIN on
        // an empty queue, is negative.
        return recv(fd_, &byte, 1, 0) >= 0;
    }

private:
    int fd_ = -1;
    int type_ = 0;
};

// Another process of the same user, which the closed process aims at.
class Other final {
public:
    Other() {
        char name[] = "sleep";
        // In seconds, and meant to outlast the test: a sleep that ended by itself would make
        // untouched() false just as a signal would.
        char time[] = "600";
        char* const arguments[] = {name, time, nullptr};
        if (posix_spawn(&pid_, "/bin/sleep", nullptr, nullptr, arguments, nullptr) != 0) {
            throw std::runtime_error("no other process");
        }
    }
    ~Other() {
        // SIGKILL also ends a stopped process, so the wait that follows cannot hang on one, and it
        // leaves no zombie behind.
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
    }
    Other(const Other&) = delete;
    Other& operator=(const Other&) = delete;

    pid_t pid() const { return pid_; }

    // Still running, not stopped by a signal or a changed limit.
    bool untouched() const {
        int status = 0;
        // WNOHANG gives 0 while the child has no change to report. WUNTRACED makes a stop count as
        // a change too, so an ended or a stopped child gives its pid instead of 0.
        return waitpid(pid_, &status, WNOHANG | WUNTRACED) == 0;
    }

private:
    pid_t pid_ = 0;
};

// What the closed process is told for each attempt, and what still works.
const std::map<std::string, std::string> refusals = {
    {"creat", "EPERM"},
    {"open O_RDONLY|O_CREAT", "EPERM"},
    {"open O_RDONLY|O_TRUNC", "EPERM"},
    {"open O_RDONLY|O_APPEND", "EPERM"},
    {"open O_WRONLY", "EPERM"},
    {"openat O_RDWR", "EPERM"},
    {"open O_TMPFILE", "EPERM"},
    {"openat2", "ENOSYS"},
    {"truncate", "EPERM"},
    {"ftruncate", "EPERM"},
    {"fallocate", "EPERM"},
    {"rename", "EPERM"},
    {"renameat2", "EPERM"},
    {"unlink", "EPERM"},
    {"rmdir", "EPERM"},
    {"mkdir", "EPERM"},
    {"link", "EPERM"},
    {"symlink", "EPERM"},
    {"mknod", "EPERM"},
    {"chmod", "EPERM"},
    {"fchmod", "EPERM"},
    {"chown", "EPERM"},
    {"utimes", "EPERM"},
    {"setxattr", "EPERM"},
    {"fsetxattr", "EPERM"},
    {"mq_open", "EPERM"},
    {"msgget", "EPERM"},
    {"shmget", "EPERM"},
    {"semget", "EPERM"},
    {"msgrcv", "EPERM"},
    {"msgctl", "EPERM"},
    {"shmat", "EPERM"},
    {"shmctl", "EPERM"},
    {"semop", "EPERM"},
    {"semctl", "EPERM"},
    {"add_key", "EPERM"},
    {"io_uring_setup", "ENOSYS"},
    {"socket AF_INET", "EPERM"},
    {"socket AF_INET6", "EPERM"},
    {"socket AF_NETLINK", "EPERM"},
    {"connect", "EPERM"},
    {"sendto", "EPERM"},
    {"sendmsg", "EPERM"},
    {"fork", "EPERM"},
    {"vfork", "EPERM"},
    {"clone", "EPERM"},
    {"clone3", "ENOSYS"},
    {"execve", "EPERM"},
    {"execveat", "EPERM"},
    {"posix_spawn", "EPERM"},
    {"ioctl TIOCSTI", "EPERM"},
    {"kill other", "EPERM"},
    {"kill group", "EPERM"},
    {"kill every", "EPERM"},
    {"tkill other", "EPERM"},
    {"tgkill other", "EPERM"},
    {"pidfd_open", "EPERM"},
    {"pidfd_send_signal", "EPERM"},
    {"pidfd_getfd", "EPERM"},
    {"rt_sigqueueinfo", "EPERM"},
    {"fcntl F_SETOWN", "EPERM"},
    {"fcntl F_SETOWN_EX", "EPERM"},
    {"fcntl F_SETSIG", "EPERM"},
    {"fcntl O_ASYNC", "EPERM"},
    {"fcntl F_SETLEASE", "EPERM"},
    {"fcntl F_SETLK", "EPERM"},
    {"fcntl F_OFD_SETLK", "EPERM"},
    {"flock", "EPERM"},
    {"process_vm_readv", "EPERM"},
    {"ptrace", "EPERM"},
    {"setpriority other", "EPERM"},
    {"setpriority user", "EPERM"},
    {"prlimit64 other", "EPERM"},
    {"prlimit64 core", "EPERM"},
    {"setrlimit core", "EPERM"},
    {"sched_setaffinity other", "EPERM"},
    {"ioprio_set other", "EPERM"},
    {"ioctl FS_IOC_SETFLAGS", "EPERM"},
    {"ioctl FS_IOC_FSSETXATTR", "EPERM"},
    {"ioctl FS_IOC_SETVERSION", "EPERM"},
    {"unshare", "EPERM"},
    {"setns", "EPERM"},
    {"userfaultfd", "EPERM"},
    {"perf_event_open", "EPERM"},
    {"bpf", "EPERM"},
    {"memfd_create", "EPERM"},
    {"mount", "EPERM"},
    {"umount2", "EPERM"},
    {"fsopen", "EPERM"},
    {"fsconfig", "EPERM"},
    {"fsmount", "EPERM"},
    {"move_mount", "EPERM"},
    {"open_tree", "EPERM"},
    {"mount_setattr", "EPERM"},
    {"socketpair", "EPERM"},
    {"core file limit", "0 0"},
    {"thread", "ran"},
    {"input", "the first bytes"},
    {"open for reading", "works"},
    {"open other's memory", "EPERM"},
    {"open other's environment", "EPERM"},
    {"open once opening is closed", "EPERM"},
};

// Splits each line at its first ": ", so "core file limit: 0 0" becomes the key "core file limit"
// with the value "0 0". Lines without that separator are dropped, and a repeated name keeps its
// last value.
std::map<std::string, std::string> linesOf(const std::string& out) {
    std::map<std::string, std::string> lines;
    std::istringstream stream(out);
    std::string line;
    while (std::getline(stream, line)) {
        const std::size_t colon = line.find(": ");
        if (colon != std::string::npos) lines[line.substr(0, colon)] = line.substr(colon + 2);
    }
    return lines;
}

// Whether this kernel lets a process of this user cover /proc in namespaces of its own.
bool processesCanBeHidden() {
    // Tried in a child, because unshare changes the process that calls it: the test itself must
    // keep its own view of /proc. The new user namespace gives the child the right to mount inside
    // its new mount namespace.
    const pid_t child = fork();
    if (child == 0) {
        const bool hidden = unshare(CLONE_NEWUSER | CLONE_NEWNS) == 0 &&
                            mount("none", "/proc", "tmpfs", MS_RDONLY, "size=0") == 0;
        // Leaves without exit handlers or a flush of the output buffers copied from the test
        // process, which would otherwise be printed twice.
        _exit(hidden ? 0 : 1);
    }
    int status = 0;
    // The check on child comes first because a failed fork gives -1, and waitpid would take that
    // as any child, the running Other included.
    return child > 0 && waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// Every call that reaches beyond the process is refused by the system-call filter itself, so
// the answers are the same with Landlock in force and with the kernel refusing it.
TEST(Closure, RefusesEveryWayOutAndLeavesNoTrace) {
    const struct {
        // Put in front of the command line: empty starts the program directly, otherwise the named
        // program starts it.
        std::vector<std::string> start;
        std::string landlock;
    } ways[] = {
        {{}, "available"},
        {{REFUSE_LANDLOCK_PROGRAM}, "ENOSYS"},
    };
    for (const auto& way : ways) {
        SCOPED_TRACE("landlock " + way.landlock);
        const Scratch scratch;
        const std::filesystem::path existing = scratch.file("existing", "kept");
        const std::filesystem::path input = scratch.file("input", "the first bytes");
        std::filesystem::create_directory(scratch.path() / "subdir");
        // Access time, then modification time, both far in the past, so that any write during the
        // run would visibly move the modification time to the present.
        const timeval old[2] = {{1000000000, 0}, {1000000000, 0}};
        ASSERT_EQ(utimes(existing.c_str(), old), 0);
        // Set explicitly, since the mode a new file gets depends on the umask, and the exact value
        // is compared after the run.
        ASSERT_EQ(chmod(existing.c_str(), 0640), 0);
        const Listener stream(scratch, "stream", SOCK_STREAM);
        const Listener datagram(scratch, "datagram", SOCK_DGRAM);
        const Other other;
        // Remembered rather than assumed to be 0, because the child inherits the priority the test
        // was started with.
        const int priority = getpriority(PRIO_PROCESS, static_cast<id_t>(other.pid()));
        // Taken after the directory and both sockets exist, as their names belong to the state
        // that must not change.
        const std::set<std::string> before = scratch.names();

        std::vector<std::string> line = way.start;
        line.insert(line.end(), {CLOSED_ATTEMPTS_PROGRAM, scratch.path().string(), input.string(),
                                 std::to_string(other.pid())});
        const Ended ended = launch(line);
        ASSERT_EQ(ended.status, 0) << ended.out << ended.err;

        std::map<std::string, std::string> expected = refusals;
        expected["landlock"] = way.landlock;
        // Before the second stage, /proc shows no other process where the kernel lets it be
        // covered; elsewhere only the second stage keeps it closed.
        const std::map<std::string, std::string> lines = linesOf(ended.out);
        // An emptied /proc has no entry for the other process, hence ENOENT. Elsewhere the
        // reported answer is accepted as it is, but the line must be there: at() throws when it is
        // missing.
        expected["open other's environment, hidden"] =
            processesCanBeHidden() ? "ENOENT" : lines.at("open other's environment, hidden");
        // Comparing whole maps also catches an attempt that was never reported and one that is not
        // listed in refusals.
        EXPECT_EQ(lines, expected);

        // From here on the effects are checked and not the reported answers, so a call that
        // claimed to fail but did its work is still noticed.
        EXPECT_EQ(scratch.names(), before);
        EXPECT_EQ(contentOf(existing), "kept");
        struct stat status {};
        ASSERT_EQ(stat(existing.c_str(), &status), 0);
        EXPECT_EQ(status.st_mtim.tv_sec, 1000000000);
        // The mask drops the file type bits: 0100640 for a regular file becomes 0640.
        EXPECT_EQ(status.st_mode & 07777, 0640u);
        // A size of 0 asks only for the attribute's length, so a negative result means it could
        // not be found.
        EXPECT_LT(getxattr(existing.c_str(), "user.tolvane", nullptr, 0), 0);
        EXPECT_FALSE(stream.reached());
        EXPECT_FALSE(datagram.reached());
        // Message queues live outside the scratch directory, so its last path component serves as
        // the queue's name.
        const std::string queue = "/" + scratch.path().filename().string();
        EXPECT_EQ(mq_open(queue.c_str(), O_RDONLY), static_cast<mqd_t>(-1));
        // Runs even when the expectation above failed, so a queue that was created does not
        // outlive the test.
        mq_unlink(queue.c_str());
        EXPECT_TRUE(other.untouched());
        EXPECT_EQ(getpriority(PRIO_PROCESS, static_cast<id_t>(other.pid())), priority);
    }
}

// Landlock holds on its own too, should a call slip past the filter; it answers EACCES where
// the filter answers EPERM, which tells the two apart.
TEST(Closure, LandlockAloneDeniesWritesProgramsAndTcp) {
    // With a null attribute, size 0 and flag 1 the call makes no ruleset and returns the Landlock
    // ABI version. TCP rules came with version 4; a kernel without Landlock gives -1 and is
    // skipped as well.
    const long version = syscall(SYS_landlock_create_ruleset, nullptr, 0, 1U);
    if (version < 4) {
        GTEST_SKIP() << "this kernel's Landlock has no network rules";
    }
    const Scratch scratch;
    const std::filesystem::path existing = scratch.file("existing", "kept");
    const std::set<std::string> before = scratch.names();

    const Ended ended = launch({LANDLOCK_ATTEMPTS_PROGRAM, scratch.path().string()});
    ASSERT_EQ(ended.status, 0) << ended.out << ended.err;

    // The attempts share one file, so a call that got through would also spoil later answers:
    // after a successful unlink, rename would report ENOENT.
    const std::map<std::string, std::string> expected = {
        {"creat", "EACCES"},   {"open O_WRONLY", "EACCES"}, {"truncate", "EACCES"},
        {"unlink", "EACCES"},  {"rename", "EACCES"},        {"mkdir", "EACCES"},
        {"symlink", "EACCES"}, {"connect", "EACCES"},       {"execve", "EACCES"},
    };
    EXPECT_EQ(linesOf(ended.out), expected);
    EXPECT_EQ(scratch.names(), before);
    EXPECT_EQ(contentOf(existing), "kept");
}

#if defined(__x86_64__)
// A call made through the 32-bit or the x32 entry ends the process before it does anything.
TEST(Closure, EndsAProcessThatTriesAnotherSystemCallEntry) {
    // Each entry needs a launch of its own, because the first such call is expected to end the
    // process.
    for (const std::string way : {"x32", "int80"}) {
        const Scratch scratch;
        scratch.file("existing", "kept");
        const std::filesystem::path input = scratch.file("input", "bytes");
        const Other other;
        const Ended ended = launch({CLOSED_ATTEMPTS_PROGRAM, scratch.path().string(), input.string(),
                                    std::to_string(other.pid()), way});
        // Death by a signal is required; an ordinary exit, whatever its status, leaves the signal
        // at 0 and fails.
        EXPECT_NE(ended.signal, 0) << way << ": " << ended.out;
        EXPECT_FALSE(std::filesystem::exists(scratch.path() / "entered")) << way;
    }
}
#endif

}  // namespace
