// Starts a program in a process where Landlock is missing, as on a kernel built without it, so
// that the reader's closure must hold by its system-call filter alone.

#include <seccomp.h>
#include <unistd.h>

#include <cerrno>

int main(int argc, char** argv) {
    if (argc < 2) {
        return 127;
    }
    const scmp_filter_ctx filter = seccomp_init(SCMP_ACT_ALLOW);
    if (filter == nullptr ||
        seccomp_rule_add(filter, SCMP_ACT_ERRNO(ENOSYS), SCMP_SYS(landlock_create_ruleset), 0) != 0 ||
        seccomp_rule_add(filter, SCMP_ACT_ERRNO(ENOSYS), SCMP_SYS(landlock_add_rule), 0) != 0 ||
        seccomp_rule_add(filter, SCMP_ACT_ERRNO(ENOSYS), SCMP_SYS(landlock_restrict_self), 0) != 0 ||
        seccomp_load(filter) != 0) {
        return 127;
    }
    execv(argv[1], argv + 1);
    return 127;
}
