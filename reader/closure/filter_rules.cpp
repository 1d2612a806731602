#include "closure/filter_rules.h"

#include <fcntl.h>
#include <linux/seccomp.h>
#include <sched.h>
#include <seccomp.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/resource.h>

#include <cerrno>
#include <cstdint>
#include <initializer_list>
#include <string_view>

#include "closure/own_pid.h"

namespace reader {
namespace {

// Everything not allowed below is refused. These calls are allowed whatever their arguments:
// reading what may be read, memory, threads and their waits, time, signals within the process,
// and writing to descriptors the process already holds (the closure left it only its own
// channels, /dev/null and what it opens for reading).
constexpr const char* allowed[] = {
    "read", "pread64", "readv", "preadv", "preadv2", "write", "writev", "lseek", "close",
    "dup", "dup2", "dup3", "pipe", "pipe2", "eventfd2", "poll", "ppoll", "select", "pselect6",
    "fstat", "newfstatat", "stat", "lstat", "statx", "access", "faccessat", "faccessat2",
    "readlink", "readlinkat", "getdents64", "getcwd", "statfs", "fstatfs",
    "brk", "mmap", "munmap", "mremap", "mprotect", "get_mempolicy",
    "futex", "set_robust_list", "rseq", "sched_yield", "exit", "exit_group",
    "rt_sigaction", "rt_sigprocmask", "rt_sigreturn", "sigaltstack", "restart_syscall",
    "getpid", "gettid", "getuid", "geteuid", "getgid", "getegid", "getrandom", "uname", "sysinfo",
    "getrusage", "getrlimit", "sched_getaffinity",
    "clock_gettime", "clock_getres", "clock_nanosleep", "nanosleep", "gettimeofday", "time",
};

// Calls that a filter cannot judge: their arguments sit in memory, or, for io_uring, they make
// other calls out of the filter's sight. ENOSYS, not EPERM, makes the C library fall back on the
// older calls that the filter does judge.
constexpr const char* hidden[] = {
    "clone3", "openat2", "io_uring_setup", "io_uring_enter", "io_uring_register",
};

// Open flags that write, create or truncate; O_CREAT and O_TRUNC write even with O_RDONLY.
constexpr unsigned long writingFlags =
    O_WRONLY | O_RDWR | O_CREAT | O_TRUNC | O_APPEND | (O_TMPFILE & ~O_DIRECTORY);

// A new thread of this process, never a new process, and never one in namespaces of its own.
constexpr unsigned long cloneKind = CLONE_THREAD | CLONE_NEWNS | CLONE_NEWCGROUP | CLONE_NEWUTS |
                                    CLONE_NEWIPC | CLONE_NEWUSER | CLONE_NEWPID | CLONE_NEWNET;

// Descriptor requests that only read or set what the descriptor itself holds: no owner for
// signals (F_SETOWN, F_SETSIG), no locks, leases or watches on the file.
constexpr unsigned long descriptorRequests[] = {F_GETFD, F_SETFD, F_GETFL, F_DUPFD, F_DUPFD_CLOEXEC};

// Naming a thread (glib does) and reading the name back.
constexpr unsigned long processRequests[] = {PR_SET_NAME, PR_GET_NAME};

// What the allocators advise about their own memory.
constexpr unsigned long memoryAdvice[] = {MADV_NORMAL, MADV_DONTNEED, MADV_FREE, MADV_HUGEPAGE,
                                          MADV_NOHUGEPAGE, MADV_DONTDUMP, MADV_WILLNEED};

// The kernel reads these arguments as 32-bit numbers: only their low half is compared.
constexpr std::uint64_t low = 0xffffffffULL;

// Calls numbered 424 and above share one number on every architecture; an older filter library
// may not know them by name yet, and must not leave them open for that.
int number(const char* call) {
    struct Known {
        std::string_view name;
        int number;
    };
    constexpr Known shared[] = {
        {"io_uring_setup", 425}, {"io_uring_enter", 426}, {"io_uring_register", 427},
        {"clone3", 435},         {"openat2", 437},        {"faccessat2", 439},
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

// A name the library does not know is a mistake to stop on; a call that this architecture lacks
// has a number of the library's own, which adds no instruction.
bool add(scmp_filter_ctx filter, std::uint32_t action, const char* call,
         std::initializer_list<scmp_arg_cmp> conditions = {}) {
    const int call_number = number(call);
    return call_number != __NR_SCMP_ERROR &&
           seccomp_rule_add_array(filter, action, call_number, static_cast<unsigned>(conditions.size()),
                                  conditions.begin()) == 0;
}

bool allow(scmp_filter_ctx filter, const char* call, std::initializer_list<scmp_arg_cmp> conditions = {}) {
    return add(filter, SCMP_ACT_ALLOW, call, conditions);
}

// Allows the call when its argument (a 32-bit one) is one of values.
template <std::size_t count>
bool allowValues(scmp_filter_ctx filter, const char* call, unsigned argument, const unsigned long (&values)[count]) {
    bool added = true;
    for (const unsigned long value : values) {
        added = added && allow(filter, call, {{argument, SCMP_CMP_MASKED_EQ, low, value}});
    }
    return added;
}

bool addRules(scmp_filter_ctx filter) {
    bool added = true;
    for (const char* call : allowed) {
        added = added && allow(filter, call);
    }
    for (const char* call : hidden) {
        added = added && add(filter, SCMP_ACT_ERRNO(ENOSYS), call);
    }
    added = added && allow(filter, "open", {SCMP_A1(SCMP_CMP_MASKED_EQ, writingFlags, 0)});
    added = added && allow(filter, "openat", {SCMP_A2(SCMP_CMP_MASKED_EQ, writingFlags, 0)});
    added = added && allow(filter, "clone", {SCMP_A0(SCMP_CMP_MASKED_EQ, cloneKind, CLONE_THREAD)});
    added = added && allowValues(filter, "fcntl", 1, descriptorRequests);
    added = added && allow(filter, "fcntl", {SCMP_A1(SCMP_CMP_MASKED_EQ, low, F_SETFL),
                                             SCMP_A2(SCMP_CMP_MASKED_EQ, O_ASYNC, 0)});
    added = added && allowValues(filter, "prctl", 0, processRequests);
    added = added && allowValues(filter, "madvise", 2, memoryAdvice);
    // Signals and limits of this process alone: abort() signals its own thread, the C library
    // reads and sets its own limits (never the core file's, which stays 0). No device request
    // (ioctl) is allowed at all: the libraries make none once the process is closed, and a
    // terminal or a file's flags are not theirs to touch.
    added = added && allow(filter, "kill", {SCMP_A0(SCMP_CMP_MASKED_EQ, low, ownPidMarker)});
    added = added && allow(filter, "tgkill", {SCMP_A0(SCMP_CMP_MASKED_EQ, low, ownPidMarker)});
    added = added && allow(filter, "prlimit64", {SCMP_A0(SCMP_CMP_MASKED_EQ, low, 0), SCMP_A2(SCMP_CMP_EQ, 0)});
    for (unsigned long resource = 0; resource < RLIM_NLIMITS; ++resource) {
        if (resource == RLIMIT_CORE) continue;
        added = added && allow(filter, "prlimit64", {SCMP_A0(SCMP_CMP_MASKED_EQ, low, 0),
                                                     SCMP_A1(SCMP_CMP_MASKED_EQ, low, resource)});
        added = added && allow(filter, "setrlimit", {SCMP_A0(SCMP_CMP_MASKED_EQ, low, resource)});
    }
    // A further filter may only narrow this one: the second stage forbids opening files.
    added = added && allow(filter, "seccomp", {SCMP_A0(SCMP_CMP_EQ, SECCOMP_SET_MODE_FILTER),
                                               SCMP_A1(SCMP_CMP_EQ, SECCOMP_FILTER_FLAG_TSYNC)});
    return added;
}

scmp_filter_ctx made(std::uint32_t otherwise, bool (*rules)(scmp_filter_ctx)) {
    const scmp_filter_ctx filter = seccomp_init(otherwise);
    if (filter == nullptr) {
        return nullptr;
    }
    // A call made through another architecture's entry (32-bit, x32) ends the whole process;
    // the calls are found by a binary search rather than one by one.
    const bool built = seccomp_attr_set(filter, SCMP_FLTATR_ACT_BADARCH, SCMP_ACT_KILL_PROCESS) == 0 &&
                       seccomp_attr_set(filter, SCMP_FLTATR_CTL_OPTIMIZE, 2) == 0 && rules(filter);
    if (!built) {
        seccomp_release(filter);
        return nullptr;
    }
    return filter;
}

// Once the reader has loaded what it loads at need, nothing is opened any more: a path read
// could otherwise be another process's memory or environment under /proc.
bool refuseOpening(scmp_filter_ctx filter) {
    bool added = true;
    for (const char* call : {"open", "openat", "creat", "open_by_handle_at"}) {
        added = added && add(filter, SCMP_ACT_ERRNO(EPERM), call);
    }
    return added;
}

}  // namespace

scmp_filter_ctx makeFilter() { return made(SCMP_ACT_ERRNO(EPERM), addRules); }

scmp_filter_ctx makeOpeningFilter() { return made(SCMP_ACT_ALLOW, refuseOpening); }

}  // namespace reader
