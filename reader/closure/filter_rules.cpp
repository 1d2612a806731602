#include "filter_rules.h"

#include <fcntl.h>
#include <sched.h>
#include <seccomp.h>
#include <sys/ioctl.h>
#include <sys/socket.h>

#include <cerrno>
#include <initializer_list>
#include <string_view>

namespace reader {
namespace {

// Calls refused outright with EPERM: the network, new processes and programs, and every call
// that changes the filesystem by path or by descriptor (message queues are files in a filesystem
// of their own). System V queues, segments and semaphores, and the kernel's key rings, outlive
// the process as well, so every call that makes, changes, takes from or removes one is refused.
// The last group closes the ways round the others: another process's memory or descriptors, and
// mounts.
constexpr const char* refused[] = {
    "connect", "bind", "listen", "accept", "accept4", "sendto", "sendmsg", "sendmmsg",
    "execve", "execveat", "fork", "vfork",
    "creat", "open_by_handle_at",
    "unlink", "unlinkat", "rename", "renameat", "renameat2", "mkdir", "mkdirat", "rmdir",
    "link", "linkat", "symlink", "symlinkat", "mknod", "mknodat",
    "truncate", "ftruncate", "fallocate",
    "chmod", "fchmod", "fchmodat", "fchmodat2", "chown", "fchown", "lchown", "fchownat",
    "utime", "utimes", "futimesat", "utimensat",
    "setxattr", "lsetxattr", "fsetxattr", "removexattr", "lremovexattr", "fremovexattr",
    "setxattrat", "removexattrat", "file_setattr", "mq_open", "mq_unlink",
    "msgget", "msgsnd", "msgrcv", "msgctl", "shmget", "shmat", "shmctl", "semget", "semop", "semtimedop",
    "semctl", "add_key", "request_key", "keyctl",
    "ptrace", "process_vm_writev", "pidfd_getfd",
    "mount", "umount2", "pivot_root", "fsopen", "fsconfig", "fsmount", "move_mount",
    "open_tree", "mount_setattr",
};

// Calls that a filter cannot judge: their arguments sit in memory, or, for io_uring, they make
// other calls out of the filter's sight. ENOSYS, not EPERM, makes the C library fall back on the
// older calls that the filter does judge.
constexpr const char* hidden[] = {
    "clone3", "openat2", "io_uring_setup", "io_uring_enter", "io_uring_register",
};

// Open flags that write, create or truncate; O_CREAT and O_TRUNC write even with O_RDONLY.
constexpr unsigned long writingFlags[] = {
    O_WRONLY, O_RDWR, O_CREAT, O_TRUNC, O_APPEND, O_TMPFILE & ~O_DIRECTORY,
};

// Terminal requests that push input into a terminal or its selection, and so could have the
// user's shell run a program.
constexpr unsigned long terminalInjections[] = {TIOCSTI, TIOCLINUX};

// Calls numbered 424 and above share one number on every architecture; an older filter library
// may not know them by name yet, and must not leave them open for that.
int number(const char* call) {
    struct Known {
        std::string_view name;
        int number;
    };
    constexpr Known shared[] = {
        {"io_uring_setup", 425}, {"io_uring_enter", 426}, {"io_uring_register", 427},
        {"open_tree", 428},      {"move_mount", 429},     {"fsopen", 430},
        {"fsconfig", 431},       {"fsmount", 432},        {"clone3", 435},
        {"openat2", 437},        {"pidfd_getfd", 438},    {"mount_setattr", 442},
        {"fchmodat2", 452},      {"setxattrat", 463},     {"removexattrat", 466},
        {"file_setattr", 469},
    };
    const int resolved = seccomp_syscall_resolve_name(call);
    if (resolved != __NR_SCMP_ERROR) {
        return resolved;
    }
    for (const Known& known : shared) {
        if (known.name == call) {
            return known.number;
        }
    }
    return __NR_SCMP_ERROR;
}

// A name the library does not know is a mistake to stop on, never a call to leave open; a call
// that this architecture lacks has a number of the library's own, which adds no instruction.
bool refuse(scmp_filter_ctx filter, const char* call, int error,
            std::initializer_list<scmp_arg_cmp> conditions = {}) {
    const int call_number = number(call);
    return call_number != __NR_SCMP_ERROR &&
           seccomp_rule_add_array(filter, SCMP_ACT_ERRNO(error), call_number,
                                  static_cast<unsigned>(conditions.size()), conditions.begin()) == 0;
}

bool addRules(scmp_filter_ctx filter) {
    bool added = true;
    for (const char* call : refused) {
        added = added && refuse(filter, call, EPERM);
    }
    for (const char* call : hidden) {
        added = added && refuse(filter, call, ENOSYS);
    }
    added = added && refuse(filter, "socket", EPERM, {SCMP_A0(SCMP_CMP_NE, AF_UNIX)});
    added = added && refuse(filter, "socketpair", EPERM, {SCMP_A0(SCMP_CMP_NE, AF_UNIX)});
    added = added && refuse(filter, "clone", EPERM, {SCMP_A0(SCMP_CMP_MASKED_EQ, CLONE_THREAD, 0)});
    for (const unsigned long flag : writingFlags) {
        added = added && refuse(filter, "open", EPERM, {SCMP_A1(SCMP_CMP_MASKED_EQ, flag, flag)});
        added = added && refuse(filter, "openat", EPERM, {SCMP_A2(SCMP_CMP_MASKED_EQ, flag, flag)});
    }
    // The kernel reads only the low 32 bits of an ioctl request.
    for (const unsigned long request : terminalInjections) {
        added = added && refuse(filter, "ioctl", EPERM,
                                {SCMP_A1(SCMP_CMP_MASKED_EQ, 0xffffffffUL, request)});
    }
    return added;
}

}  // namespace

scmp_filter_ctx makeFilter() {
    const scmp_filter_ctx filter = seccomp_init(SCMP_ACT_ALLOW);
    if (filter == nullptr) {
        return nullptr;
    }
    // A call made through another architecture's entry (32-bit, x32) ends the whole process;
    // the calls are found by a binary search rather than one by one.
    const bool made = seccomp_attr_set(filter, SCMP_FLTATR_ACT_BADARCH, SCMP_ACT_KILL_PROCESS) == 0 &&
                      seccomp_attr_set(filter, SCMP_FLTATR_CTL_OPTIMIZE, 2) == 0 && addRules(filter);
    if (!made) {
        seccomp_release(filter);
        return nullptr;
    }
    return filter;
}

}  // namespace reader
