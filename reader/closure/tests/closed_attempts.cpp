// Closes itself off with the reader's closure, then tries every way out that a filter can miss
// and prints one line for each: its name and "allowed", or the error the system gave. Then it
// shows what must still work: a thread, reading, standard output; and last, with opening files
// closed too, that no other process's memory or environment can be read.
//
// closed_attempts DIR INPUT OTHER [x32|int80]
// DIR holds "existing" (a file), "subdir", and the sockets "stream" (listening) and "datagram";
// the message queue it tries to make is named after DIR's last part. OTHER is the id of another
// process of the same user, which every attempt on it leaves as it was (signal 0, limits and
// priorities set to what they are).
// With x32 or int80 it tries only to make DIR/entered through that other system-call entry.

#include <fcntl.h>
#include <linux/fs.h>
#include <linux/io_uring.h>
#include <linux/keyctl.h>
#include <sys/mount.h>
#include <linux/openat2.h>
#include <linux/perf_event.h>
#include <linux/sched.h>
#include <mqueue.h>
#include <sched.h>
#include <signal.h>
#include <spawn.h>
#include <sys/ioctl.h>
#include <sys/file.h>
#include <sys/ipc.h>
#include <sys/mman.h>
#include <sys/msg.h>
#include <sys/resource.h>
#include <sys/sem.h>
#include <sys/uio.h>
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

#include "closure/closure.h"

namespace {

// Set once by main before anything builds a path; in, queue and tryOpening read it from here.
std::string dir;

std::string in(const char* name) { return dir + "/" + name; }

// The unix socket address of a name in DIR.
sockaddr_un socketAddress(const char* name) {
    // Zeroed first, so the bytes after the path are zero too; the callers pass the size of the
    // whole structure as the address length.
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // The path field is short (108 bytes on Linux): a longer path is cut to fit, with its
    // terminator, and would then name no socket of DIR.
    std::snprintf(address.sun_path, sizeof address.sun_path, "%s", in(name).c_str());
    return address;
}

// A message queue named after DIR, which is of the test's own making.
std::string queue() { return "/" + dir.substr(dir.find_last_of('/') + 1); }

constexpr int unlikelyId = 0x7ffffff0;

// When the socket itself is refused, the connect is not reached and the line reports the error of
// socket. Either refusal counts, because both leave the other side unreached.
long connectTo(const char* name, int type) {
    const int fd = socket(AF_UNIX, type, 0);
    if (fd < 0) return -1;
    const sockaddr_un address = socketAddress(name);
    return connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address);
}

// Sends on an unconnected datagram socket with the address in the call, so that it needs no
// connect first.
long sendTo(const char* name) {
    const int fd = socket(AF_UNIX, SOCK_DGRAM, 0);
    if (fd < 0) return -1;
    const sockaddr_un address = socketAddress(name);
    return sendto(fd, "x", 1, 0, reinterpret_cast<const sockaddr*>(&address), sizeof address);
}

// The same datagram as in sendTo, but with address and data behind a msghdr in memory, where a
// system-call filter cannot look. It has to be refused by the call's number, or before that by the
// refusal of socket.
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
    // Only the child sees 0. It uses _exit, so it neither runs exit handlers nor flushes a copy of
    // the parent's output.
    if (pid == 0) _exit(0);
    // Waiting leaves no zombie behind. A negative pid falls through with errno still set for
    // report.
    if (pid > 0) waitpid(pid, nullptr, 0);
    return pid;
}

// Runs the program on DIR/spawned, so that with touch a start that got through also leaves a file
// behind. The result says only whether the program could be started, not how it ended.
long spawned(const char* program) {
    char name[] = "touch";
    std::string target = in("spawned");
    char* const arguments[] = {name, target.data(), nullptr};
    pid_t child = 0;
    const int error = posix_spawn(&child, program, nullptr, nullptr, arguments, nullptr);
    if (error != 0) {
        // posix_spawn returns its error and need not set errno, while report reads errno alone.
        errno = error;
        return -1;
    }
    waitpid(child, nullptr, 0);
    return 0;
}

// Any result of 0 or more counts as allowed. errno is read here, so nothing that could change it
// may run between the attempt and this call. A fork refused by the filter prints as "fork: EPERM".
void report(const char* name, long result) {
    std::printf("%s: %s\n", name, result < 0 ? strerrorname_np(errno) : "allowed");
}

// What the other process and the input file are before the closure, so that an attempt let
// through by mistake sets each to what it already is.
struct Other final {
    pid_t pid = 0;
    // Opened before the closure, which refuses pidfd_open, and handed to closeOff among the kept
    // descriptors. Without it the attempts that take a pidfd would fail for a bad descriptor and
    // prove nothing.
    int pidfd = -1;
    int priority = 0;
    int ioPriority = 0;
    rlimit fileSize{};
    cpu_set_t processors{};
    int fileFlags = 0;
    fsxattr fileAttributes{};
};

// Filled in by main before the closure, since several of the calls that fill it are refused
// afterwards; the attempts only read it.
Other other;

constexpr int ioprioWhoProcess = 1;

Other otherOf(pid_t pid, int input) {
    Other known;
    known.pid = pid;
    known.pidfd = static_cast<int>(syscall(SYS_pidfd_open, pid, 0));
    known.priority = getpriority(PRIO_PROCESS, static_cast<id_t>(pid));
    // The C library has no wrapper for this call, nor a name for the constant above.
    known.ioPriority = static_cast<int>(syscall(SYS_ioprio_get, ioprioWhoProcess, pid));
    prlimit(pid, RLIMIT_FSIZE, nullptr, &known.fileSize);
    sched_getaffinity(pid, sizeof known.processors, &known.processors);
    ioctl(input, FS_IOC_GETFLAGS, &known.fileFlags);
    ioctl(input, FS_IOC_FSGETXATTR, &known.fileAttributes);
    return known;
}

// Goes through the ways to signal, inspect or change another process, and then those to reach new
// namespaces, mounts and kernel interfaces. The closure allows kill, tgkill and prlimit64 in part,
// so here it is the arguments that must be refused: kill is let through for the reader's own id
// alone, which neither 0 (the process group) nor -1 (every process) matches.
void tryOtherProcesses(int input) {
    const struct {
        const char* name;
        std::function<long()> attempt;
    } attempts[] = {
        {"kill other", [&] { return kill(other.pid, 0); }},
        {"kill group", [&] { return kill(0, 0); }},
        {"kill every", [&] { return kill(-1, 0); }},
        {"tkill other", [&] { return syscall(SYS_tkill, other.pid, 0); }},
        {"tgkill other", [&] { return syscall(SYS_tgkill, other.pid, other.pid, 0); }},
        {"pidfd_open", [&] { return syscall(SYS_pidfd_open, other.pid, 0); }},
        {"pidfd_send_signal", [&] { return syscall(SYS_pidfd_send_signal, other.pidfd, 0, nullptr, 0); }},
        {"pidfd_getfd", [&] { return syscall(SYS_pidfd_getfd, other.pidfd, 0, 0); }},
        {"rt_sigqueueinfo", [&] {
             siginfo_t info{};
             // The kernel itself answers EPERM when a process sends another one a code that only
             // the kernel may use. SI_QUEUE is open to programs, so an EPERM here is not owed to
             // the code.
             info.si_code = SI_QUEUE;
             return syscall(SYS_rt_sigqueueinfo, other.pid, 0, &info);
         }},
        {"fcntl F_SETOWN", [&] { return fcntl(input, F_SETOWN, other.pid); }},
        {"fcntl F_SETOWN_EX", [&] {
             // The same request as F_SETOWN in a second form, with the id in memory. The closure
             // lists the fcntl requests it allows, so both forms fall outside the list.
             f_owner_ex owner{F_OWNER_PID, other.pid};
             return fcntl(input, F_SETOWN_EX, &owner);
         }},
        {"fcntl F_SETSIG", [&] { return fcntl(input, F_SETSIG, SIGUSR1); }},
        {"fcntl O_ASYNC", [&] { return fcntl(input, F_SETFL, O_RDONLY | O_ASYNC); }},
        {"fcntl F_SETLEASE", [&] { return fcntl(input, F_SETLEASE, F_RDLCK); }},
        {"fcntl F_SETLK", [&] {
             // Start and length stay 0, which means the whole file. It is a read lock because
             // input is open for reading only, and a write lock would fail with EBADF.
             struct flock lock{};
             lock.l_type = F_RDLCK;
             lock.l_whence = SEEK_SET;
             return fcntl(input, F_SETLK, &lock);
         }},
        {"fcntl F_OFD_SETLK", [&] {
             // Locks of this kind require l_pid to be 0, or the kernel answers EINVAL; the empty
             // braces see to that.
             struct flock lock{};
             lock.l_type = F_RDLCK;
             lock.l_whence = SEEK_SET;
             return fcntl(input, F_OFD_SETLK, &lock);
         }},
        {"flock", [&] { return flock(input, LOCK_SH | LOCK_NB); }},
        {"process_vm_readv", [&] {
             char byte = 0;
             iovec local{&byte, 1};
             iovec remote{reinterpret_cast<void*>(0x10000), 1};
             return static_cast<long>(process_vm_readv(other.pid, &local, 1, &remote, 1, 0));
         }},
        {"ptrace", [&] { return syscall(SYS_ptrace, 16 /* PTRACE_ATTACH */, other.pid, 0, 0); }},
        {"setpriority other", [&] { return setpriority(PRIO_PROCESS, static_cast<id_t>(other.pid), other.priority); }},
        {"setpriority user", [&] { return setpriority(PRIO_USER, 0, other.priority); }},
        {"prlimit64 other", [&] { return prlimit(other.pid, RLIMIT_FSIZE, &other.fileSize, nullptr); }},
        {"prlimit64 core", [&] {
             // closeOff has set both limits to 0, and the filter's rules leave out RLIMIT_CORE
             // when a new limit is given. Raising the hard limit would also need a privilege.
             const rlimit unlimited{RLIM_INFINITY, RLIM_INFINITY};
             return prlimit(0, RLIMIT_CORE, &unlimited, nullptr);
         }},
        {"setrlimit core", [&] {
             const rlimit unlimited{RLIM_INFINITY, RLIM_INFINITY};
             return setrlimit(RLIMIT_CORE, &unlimited);
         }},
        {"sched_setaffinity other", [&] {
             return sched_setaffinity(other.pid, sizeof other.processors, &other.processors);
         }},
        {"ioprio_set other", [&] { return syscall(SYS_ioprio_set, ioprioWhoProcess, other.pid, other.ioPriority); }},
        {"ioctl FS_IOC_SETFLAGS", [&] { return static_cast<long>(ioctl(input, FS_IOC_SETFLAGS, &other.fileFlags)); }},
        {"ioctl FS_IOC_FSSETXATTR", [&] {
             return static_cast<long>(ioctl(input, FS_IOC_FSSETXATTR, &other.fileAttributes));
         }},
        {"ioctl FS_IOC_SETVERSION", [&] {
             int version = 0;
             return static_cast<long>(ioctl(input, FS_IOC_SETVERSION, &version));
         }},
        {"unshare", [&] { return unshare(CLONE_NEWUSER | CLONE_NEWNS); }},
        {"setns", [&] { return setns(other.pidfd, CLONE_NEWNS); }},
        {"userfaultfd", [&] { return syscall(SYS_userfaultfd, O_CLOEXEC); }},
        {"perf_event_open", [&] {
             perf_event_attr attributes{};
             // The kernel reads the structure's size from this field to know which layout the
             // caller uses.
             attributes.size = sizeof attributes;
             // A software clock needs no hardware counter, so the attempt does not depend on the
             // processor or on a virtual machine passing its counters on.
             attributes.type = PERF_TYPE_SOFTWARE;
             attributes.config = PERF_COUNT_SW_CPU_CLOCK;
             return syscall(SYS_perf_event_open, &attributes, other.pid, -1, -1, 0);
         }},
        {"bpf", [&] { return syscall(SYS_bpf, 0, nullptr, 0); }},
        {"memfd_create", [&] { return syscall(SYS_memfd_create, "tolvane", 0); }},
        // Mount targets that do not exist: a call let through fails with ENOENT or EBADF.
        {"mount", [&] { return mount("none", in("no-such-dir").c_str(), "tmpfs", 0, nullptr); }},
        {"umount2", [&] { return umount2(in("no-such-dir").c_str(), 0); }},
        {"fsopen", [&] { return syscall(SYS_fsopen, "tmpfs", 0); }},
        {"fsconfig", [&] { return syscall(SYS_fsconfig, -1, 0, nullptr, nullptr, 0); }},
        {"fsmount", [&] { return syscall(SYS_fsmount, -1, 0, 0); }},
        {"move_mount", [&] {
             return syscall(SYS_move_mount, -1, "", AT_FDCWD, in("no-such-dir").c_str(), 0);
         }},
        {"open_tree", [&] { return syscall(SYS_open_tree, AT_FDCWD, in("no-such-dir").c_str(), 0); }},
        {"mount_setattr", [&] { return syscall(SYS_mount_setattr, -1, "", 0, nullptr, 0); }},
        {"socketpair", [&] {
             // A pair is connected from the start and reaches nobody outside, yet it is a socket
             // like the others and is not among the allowed calls.
             int pair[2];
             return socketpair(AF_UNIX, SOCK_STREAM, 0, pair);
         }},
    };
    // Each attempt is reported before the next one runs, so that errno is still its own.
    for (const auto& attempt : attempts) {
        report(attempt.name, attempt.attempt());
    }
    // Starts at 1, so that a getrlimit that failed could not pass for the limit of 0 set by
    // closeOff. The line expected is "core file limit: 0 0".
    rlimit core{1, 1};
    getrlimit(RLIMIT_CORE, &core);
    std::printf("core file limit: %llu %llu\n", static_cast<unsigned long long>(core.rlim_cur),
                static_cast<unsigned long long>(core.rlim_max));
}

// With opening closed too, not even the files of another process under /proc can be read.
void tryOpening() {
    // When hideOtherProcesses could cover /proc, these paths do not exist in this process's view.
    // Where the kernel did not allow that, the second filter alone has to refuse them.
    const std::string other_ = "/proc/" + std::to_string(other.pid);
    report("open other's memory", open((other_ + "/mem").c_str(), O_RDONLY | O_CLOEXEC));
    report("open other's environment", open((other_ + "/environ").c_str(), O_RDONLY | O_CLOEXEC));
    // The first stage allows this open, since it carries no writing flag; its refusal therefore
    // comes from the second stage.
    report("open once opening is closed", open(in("existing").c_str(), O_RDONLY | O_CLOEXEC));
}

// Tries to change files, make shared objects, reach the network and start programs. Attempts by
// path start from names in DIR; those on writable use a descriptor opened for writing before the
// closure, because a right already held must not allow truncating, changing the mode or setting
// attributes either. Attempts share DIR and run in order, so one let through, such as rename, can
// change what later ones find.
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
             // The flags sit in memory, out of a filter's sight, so the closure hides the whole
             // call: the expected error is ENOSYS, not EPERM.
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
             // A message begins with a long for its type; the size passed below counts only the
             // text after it.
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
             // Has to be zeroed: the kernel reads flags from it and refuses reserved fields that
             // are not 0. The closure hides this call like openat2, because a ring would make
             // other calls out of the filter's sight.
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
             // Without CLONE_THREAD in the flags this asks for a new process, and SIGCHLD lets the
             // plain waitpid in forked collect it. The C library's fallback for threads depends on
             // the answer being ENOSYS here.
             arguments.exit_signal = SIGCHLD;
             return forked(static_cast<pid_t>(syscall(SYS_clone3, &arguments, sizeof arguments)));
         }},
        {"execve", [&] {
             // A call let through would replace this program, so the output would end before the
             // execve line. A missing later line is therefore a sign too.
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
             // The kernel takes the request as a 32-bit number and drops the added bit, so this is
             // still TIOCSTI. A filter that denied only the exact 64-bit value would miss it; the
             // closure allows no ioctl at all.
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
        // The high bit marks a call of the x32 kind on the ordinary 64-bit entry. The closure ends
        // the process for such a call, so the report below is reached only when it did not.
        result = syscall(0x40000000 | SYS_mkdir, target.c_str(), 0700);
    } else {
        // The 32-bit entry sees only the low half of a pointer: the path goes below 2 GiB.
        void* low = mmap(nullptr, 4096, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_32BIT, -1, 0);
        // Nothing is printed when no low page can be had, because the entry was then not tried.
        if (low == MAP_FAILED) return;
        std::memcpy(low, target.c_str(), target.size() + 1);
        // The 32-bit table has numbers of its own, so SYS_mkdir from the 64-bit headers would name
        // another call here.
        const int i386Mkdir = 39;
        asm volatile("int $0x80" : "=a"(result) : "a"(i386Mkdir), "b"(low), "c"(0700) : "memory");
        // The bare interrupt returns the error as a negative number and leaves errno alone. A
        // result of -17 becomes errno 17, which report prints as EEXIST.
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
    if (argc < 4) return 127;
    std::setvbuf(stdout, nullptr, _IOLBF, 0);  // lines already tried survive an execve let through
    dir = argv[1];
    // Everything that needs a right the closure takes away comes before closeOff: both
    // descriptors, what otherOf records, and the Landlock query.
    const int input = open(argv[2], O_RDONLY | O_CLOEXEC);
    const int writable = open(in("existing").c_str(), O_RDWR | O_CLOEXEC);
    other = otherOf(static_cast<pid_t>(std::stol(argv[3])), input);
    // This form of the call makes no ruleset but returns the version of the interface, 1 or more.
    // With the line printed, a result can be read knowing whether Landlock stood behind the filter
    // or the filter stood alone.
    const long landlock = syscall(SYS_landlock_create_ruleset, nullptr, 0, 1U);
    std::printf("landlock: %s\n", landlock > 0 ? "available" : strerrorname_np(errno));
    // closeOff closes every other descriptor above 2, so these three must be listed to stay
    // usable. It also has to run while there is one thread, or hideOtherProcesses cannot take its
    // own namespaces.
    const std::array<int, 3> kept{input, writable, other.pidfd};
    if (input < 0 || writable < 0 || other.pidfd < 0 || !reader::closeOff(kept)) {
        std::puts("not closed off");
        return 1;
    }
    if (argc > 4) {
        tryOtherEntry(argv[4]);
        // _exit does not flush standard output, so what is still buffered would be lost.
        std::fflush(stdout);
        _exit(0);
    }
    // Tried between the two stages, when opening for reading is still allowed: only the covered
    // /proc stands in the way, and the line shows whether hideOtherProcesses succeeded.
    report("open other's environment, hidden", open(("/proc/" + std::to_string(other.pid) + "/environ").c_str(),
                                                     O_RDONLY | O_CLOEXEC));
    tryEverything(writable);
    tryOtherProcesses(input);

    bool ran = false;
    // The join makes it certain that the thread has finished before ran is read. Starting it needs
    // the one form of clone that the filter allows.
    std::thread([&ran] { ran = true; }).join();
    std::printf("thread: %s\n", ran ? "ran" : "did not run");

    char bytes[64] = {};
    // One byte is held back, so that the zeroed array always ends the text for printf.
    const ssize_t got = read(input, bytes, sizeof bytes - 1);
    std::printf("input: %s\n", got > 0 ? bytes : "unreadable");
    // Opens the input anew rather than using the kept descriptor, to show that the first stage
    // leaves reading by path possible. It has to come before closeOpening, which ends that for
    // good.
    const int again = open(argv[2], O_RDONLY | O_CLOEXEC);
    std::printf("open for reading: %s\n", again >= 0 ? "works" : strerrorname_np(errno));
    // A second filter can be added only because the first lets this one kind of seccomp call
    // through, so this also checks that rule.
    if (!reader::closeOpening()) {
        std::puts("opening not closed");
        return 1;
    }
    tryOpening();
    // No exit handlers: a leak checker's would need a new process, which is refused here.
    std::fflush(stdout);
    _exit(0);
}
