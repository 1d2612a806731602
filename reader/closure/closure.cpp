#include "closure/closure.h"

#include <sys/prctl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <vector>

#include "closure/filter.h"
#include "closure/landlock.h"
#include "closure/processes.h"

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/common_interface_defs.h>
#endif

namespace reader {
namespace {

// Closes every descriptor above 2 that is not kept, so that nothing inherited from the caller
// (a socket, a file open for writing) stays usable.
bool closeInherited(std::span<const int> kept) {
    std::vector<int> keep(kept.begin(), kept.end());
    std::sort(keep.begin(), keep.end());
    unsigned next = 3;
    for (const int fd : keep) {
        if (fd < 0 || static_cast<unsigned>(fd) < next) {
            continue;
        }
        if (static_cast<unsigned>(fd) > next && close_range(next, fd - 1, 0) != 0) {
            return false;
        }
        next = static_cast<unsigned>(fd) + 1;
    }
    return close_range(next, UINT_MAX, 0) == 0;
}

// A core file would be a file written; with no limit it cannot be raised again either.
bool noCoreFile() {
    const rlimit none{0, 0};
    return setrlimit(RLIMIT_CORE, &none) == 0;
}

}  // namespace

bool closeOff(std::span<const int> kept) {
    if (!closeInherited(kept) || !noCoreFile()) {
        return false;
    }
    if (prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0) {
        return false;
    }
#if defined(__SANITIZE_ADDRESS__)
    // A sanitizer's report reads this process's memory map, which cannot be opened later.
    __sanitizer_sandbox_on_notify(nullptr);
#endif
    hideOtherProcesses();
    denyThroughLandlock();
    return loadFilter();
}

bool closeOpening() { return loadOpeningFilter(); }

}  // namespace reader
