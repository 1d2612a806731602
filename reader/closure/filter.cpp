#include "filter.h"

#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <iterator>

#include "filter_program.h"

namespace reader {

bool loadFilter() {
    const sock_fprog program{static_cast<unsigned short>(std::size(filterProgram)),
                             const_cast<sock_filter*>(filterProgram)};
    // With thread sync the call answers 0 only when every thread took the filter.
    return syscall(SYS_seccomp, SECCOMP_SET_MODE_FILTER, SECCOMP_FILTER_FLAG_TSYNC, &program) == 0;
}

}  // namespace reader
