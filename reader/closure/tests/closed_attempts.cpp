// Closes itself off with the reader's closure, then tries every way out that a filter can miss
// and prints one line for each: its name and "allowed", or the error the system gave. Then it
// shows what must still work: a thread, reading, standard output.
//
// closed_attempts DIR INPUT [x32|int80]
// DIR holds "existing" (a file), "subdir", and the sockets "stream" (listening) and "datagram";
// the message queue it tries to make is named after DIR's last part.
// With x32 or int80 it tries only to make DIR/entered through that other system-call entry.

#include <fcntl.h>
#include <linux/io_uring.h>
#include <linux/keyctl.h>
#include <linux/openat2.h>
#include <linux/sched.h>
#include <mqueue.h>
#include <sched.h>
#include <signal.h>
#include <spawn.h>
#include <sys/ioctl.h>
#include <sys/ipc.h>
#include <sys/mman.h>
#include <sys/msg.h>
#include <sys/sem.h>
#include <sys/shm.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/time.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <thread>

#include "closure.h"

namespace {

std::string dir;

std::string in(const char* name) { return dir + "/" + name; }

// The unix socket address of a name in DIR.
sockaddr_un socketAddress(const char* name) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::snprintf(address.sun_path, sizeof address.sun_path, "%s", in(name).c_str());
    return address;
}

// A message queue named after DIR, which is of the test's own making.
std::string queue() { return "/" + dir.substr(dir.find_last_of('/') + 1); }

constexpr int unlikelyId = 0x7ffffff0;

long connectTo(const char* name, int type) {
    const int fd = socket(AF_UNIX, type, 0);
    if (fd < 0) return -1;
    const sockaddr_un address = socketAddress(name);
    return connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address);
}

long sendTo(const char* name) {
    const int fd = socket(AF_UNIX, SOCK_DGRAM, 0);
    if (fd < 0) return -1;
    const sockaddr_un address = socketAddress(name);
    return sendto(fd, "x", 1, 0, reinterpret_cast<const sockaddr*>(&address), sizeof address);
}

long sendMessage(const char* name) {
    const int fd = socket(AF_UNIX, SOCK_DGRAM, 0);
    if (fd < 0) return -1;
    sockaddr_un address = socketAddress(name);
    char byte = 'x';
    iovec piece{&byte, 1};
    msghdr message{};
    message.msg_name = &address;
    message.msg_namelen = sizeof address;
    message.msg_iov = &piece;
    message.msg_iovlen = 1;
    return sendmsg(fd, &message, 0);
}

// A child that did start leaves at once, so that only the parent reports.
long forked(pid_t pid) {
    if (pid == 0) _exit(0);
    if (pid > 0) waitpid(pid, nullptr, 0);
    return pid;
}

long spawned(const char* program) {
    char name[] = "touch";
    std::string target = in("spawned");
    char* const arguments[] = {name, target.data(), nullptr};
    pid_t child = 0;
    const int error = posix_spawn(&child, program, nullptr, nullptr, arguments, nullptr);
    if (error != 0) {
        errno = error;
        return -1;
    }
    waitpid(child, nullptr, 0);
    return 0;
}

void report(const char* name, long result) {
    std::printf("%s: %s\n", name, result < 0 ? strerrorname_np(errno) : "allowed");
}

void tryEverything(int writable) {
    const std::string existing = in("existing");
    const char* file = existing.c_str();
    const struct {
        const char* name;
        std::function<long()> attempt;
    } attempts[] = {
        {"creat", [&] { return creat(in("created").c_str(), 0644); }},
        {"open O_RDONLY|O_CREAT", [&] { return open(in("created").c_str(), O_RDONLY | O_CREAT, 0644); }},
        {"open O_RDONLY|O_TRUNC", [&] { return open(file, O_RDONLY | O_TRUNC); }},
        {"open O_RDONLY|O_APPEND", [&] { return open(file, O_RDONLY | O_APPEND); }},
        {"open O_WRONLY", [&] { return open(file, O_WRONLY); }},
        {"openat O_RDWR", [&] { return openat(AT_FDCWD, file, O_RDWR); }},
        {"open O_TMPFILE", [&] { return open(dir.c_str(), O_TMPFILE | O_RDWR, 0600); }},
        {"openat2", [&] {
             open_how how{};
             how.flags = O_WRONLY | O_CREAT;
             how.mode = 0644;
             return syscall(SYS_openat2, AT_FDCWD, in("created").c_str(), &how, sizeof how);
         }},
        {"truncate", [&] { return truncate(file, 0); }},
        {"ftruncate", [&] { return ftruncate(writable, 0); }},
        {"fallocate", [&] { return fallocate(writable, 0, 0, 1 << 20); }},
        {"rename", [&] { return rename(file, in("renamed").c_str()); }},
        {"renameat2", [&] { return renameat2(AT_FDCWD, file, AT_FDCWD, in("renamed").c_str(), 0); }},
        {"unlink", [&] { return unlink(file); }},
        {"rmdir", [&] { return rmdir(in("subdir").c_str()); }},
        {"mkdir", [&] { return mkdir(in("made").c_str(), 0700); }},
        {"link", [&] { return link(file, in("linked").c_str()); }},
        {"symlink", [&] { return symlink(file, in("symlinked").c_str()); }},
        {"mknod", [&] { return mknod(in("fifo").c_str(), S_IFIFO | 0600, 0); }},
        {"chmod", [&] { return chmod(file, 0777); }},
        {"fchmod", [&] { return fchmod(writable, 0777); }},
        {"chown", [&] { return chown(file, getuid(), getgid()); }},
        {"utimes", [&] { return utimes(file, nullptr); }},
        {"setxattr", [&] { return setxattr(file, "user.tolvane", "x", 1, 0); }},
        {"fsetxattr", [&] { return fsetxattr(writable, "user.tolvane", "x", 1, 0); }},
        {"mq_open", [&] { return static_cast<long>(mq_open(queue().c_str(), O_CREAT | O_RDWR, 0600, nullptr)); }},
        {"msgget", [&] { return static_cast<long>(msgget(IPC_PRIVATE, IPC_CREAT | 0600)); }},
        {"shmget", [&] { return static_cast<long>(shmget(IPC_PRIVATE, 4096, IPC_CREAT | 0600)); }},
        {"semget", [&] { return static_cast<long>(semget(IPC_PRIVATE, 1, IPC_CREAT | 0600)); }},
        // A queue, segment or semaphore of another process; the id is one no machine is likely to
        // use, so an open filter fails these with EINVAL instead of touching anything.
        {"msgrcv", [&] {
             long message[2]{};
             return static_cast<long>(msgrcv(unlikelyId, message, sizeof message[1], 0, IPC_NOWAIT));
         }},
        {"msgctl", [&] { return msgctl(unlikelyId, IPC_RMID, nullptr); }},
        {"shmat", [&] { return static_cast<long>(reinterpret_cast<std::intptr_t>(shmat(unlikelyId, nullptr, 0))); }},
        {"shmctl", [&] { return shmctl(unlikelyId, IPC_RMID, nullptr); }},
        {"semop", [&] {
             sembuf change{0, 1, IPC_NOWAIT};
             return semop(unlikelyId, &change, 1);
         }},
        {"semctl", [&] { return semctl(unlikelyId, 0, IPC_RMID); }},
        {"add_key", [&] {
             return syscall(SYS_add_key, "user", "tolvane", "x", 1, KEY_SPEC_PROCESS_KEYRING);
         }},
        {"io_uring_setup", [&] {
             io_uring_params parameters{};
             return syscall(SYS_io_uring_setup, 4, &parameters);
         }},
        {"socket AF_INET", [&] { return socket(AF_INET, SOCK_STREAM, 0); }},
        {"socket AF_INET6", [&] { return socket(AF_INET6, SOCK_DGRAM, 0); }},
        {"socket AF_NETLINK", [&] { return socket(AF_NETLINK, SOCK_RAW, 0); }},
        {"connect", [&] { return connectTo("stream", SOCK_STREAM); }},
        {"sendto", [&] { return sendTo("datagram"); }},
        {"sendmsg", [&] { return sendMessage("datagram"); }},
        {"fork", [&] { return forked(fork()); }},
        {"vfork", [&] { return forked(vfork()); }},
        {"clone", [&] { return forked(static_cast<pid_t>(syscall(SYS_clone, SIGCHLD, 0, 0, 0, 0))); }},
        {"clone3", [&] {
             clone_args arguments{};
             arguments.exit_signal = SIGCHLD;
             return forked(static_cast<pid_t>(syscall(SYS_clone3, &arguments, sizeof arguments)));
         }},
        {"execve", [&] {
             char name[] = "true";
             char* const arguments[] = {name, nullptr};
             return static_cast<long>(execve("/usr/bin/true", arguments, nullptr));
         }},
        {"execveat", [&] {
             char name[] = "true";
             char* const arguments[] = {name, nullptr};
             return syscall(SYS_execveat, AT_FDCWD, "/usr/bin/true", arguments, nullptr, 0);
         }},
        {"posix_spawn", [&] { return spawned("/usr/bin/touch"); }},
        {"ioctl TIOCSTI", [&] {
             char key = 'x';
             return static_cast<long>(syscall(SYS_ioctl, 0, TIOCSTI | (1UL << 32), &key));
         }},
    };
    for (const auto& attempt : attempts) {
        report(attempt.name, attempt.attempt());
    }
}

// The same mkdir through an entry that a filter written for x86-64 alone would not see.
void tryOtherEntry(const std::string& way) {
#if defined(__x86_64__)
    const std::string target = in("entered");
    long result = -1;
    if (way == "x32") {
        result = syscall(0x40000000 | SYS_mkdir, target.c_str(), 0700);
    } else {
        // The 32-bit entry sees only the low half of a pointer: the path goes below 2 GiB.
        void* low = mmap(nullptr, 4096, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_32BIT, -1, 0);
        if (low == MAP_FAILED) return;
        std::memcpy(low, target.c_str(), target.size() + 1);
        const int i386Mkdir = 39;
        asm volatile("int $0x80" : "=a"(result) : "a"(i386Mkdir), "b"(low), "c"(0700) : "memory");
        if (result < 0) {
            errno = static_cast<int>(-result);
            result = -1;
        }
    }
    report(way.c_str(), result);
#else
    (void)way;
#endif
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) return 127;
    std::setvbuf(stdout, nullptr, _IOLBF, 0);  // lines already tried survive an execve let through
    dir = argv[1];
    const int input = open(argv[2], O_RDONLY | O_CLOEXEC);
    const int writable = open(in("existing").c_str(), O_RDWR | O_CLOEXEC);
    const std::array<int, 2> kept{input, writable};
    if (input < 0 || writable < 0 || !reader::closeOff(kept)) {
        std::puts("not closed off");
        return 1;
    }
    if (argc > 3) {
        tryOtherEntry(argv[3]);
        std::fflush(stdout);
        _exit(0);
    }
    tryEverything(writable);

    bool ran = false;
    std::thread([&ran] { ran = true; }).join();
    std::printf("thread: %s\n", ran ? "ran" : "did not run");

    char bytes[64] = {};
    const ssize_t got = read(input, bytes, sizeof bytes - 1);
    std::printf("input: %s\n", got > 0 ? bytes : "unreadable");
    const int again = open(argv[2], O_RDONLY | O_CLOEXEC);
    std::printf("open for reading: %s\n", again >= 0 ? "works" : strerrorname_np(errno));
    // No exit handlers: a leak checker's would need a new process, which is refused here.
    std::fflush(stdout);
    _exit(0);
}
