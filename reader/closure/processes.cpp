#include "closure/processes.h"

#include <sched.h>
#include <sys/mount.h>

namespace reader {

void hideOtherProcesses() {
    if (unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0) {
        return;
    }
    // Read-only and of no size: nothing can be put there either.
    mount("none", "/proc", "tmpfs", MS_RDONLY | MS_NOSUID | MS_NODEV | MS_NOEXEC, "size=0");
}

}  // namespace reader
