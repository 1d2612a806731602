// Starts a program in a process where no further system-call filter can be loaded, so that the
// reader's closure is refused as a system without filters would refuse it.

#include <seccomp.h>
#include <sys/prctl.h>
#include <unistd.h>

#include <cerrno>

int main(int argc, char** argv) {
    if (argc < 2) {
        return 127;
    }
    const scmp_filter_ctx filter = seccomp_init(SCMP_ACT_ALLOW);
    if (filter == nullptr ||
        seccomp_rule_add(filter, SCMP_ACT_ERRNO(EPERM), SCMP_SYS(seccomp), 0) != 0 ||
        seccomp_rule_add(filter, SCMP_ACT_ERRNO(EPERM), SCMP_SYS(prctl), 1,
                         SCMP_A0(SCMP_CMP_EQ, PR_SET_SECCOMP)) != 0 ||
        seccomp_load(filter) != 0) {
        return 127;
    }
    execv(argv[1], argv + 1);
    return 127;
}
