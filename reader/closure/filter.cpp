/*
 * Loads two prepared BPF programs as seccomp filters on all threads. loadFilter works on a copy,
 * because this process's id has to replace the marker; loadOpeningFilter loads its program
 * unchanged.
 */
#include "closure/filter.h"

#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <iterator>

#include "filter_program.h"
#include "closure/own_pid.h"

namespace reader {
namespace {

// The closure's own rules let through exactly this operation and flag, so the second stage can
// still load after the first.
bool load(sock_filter* program, std::size_t length) {
    const sock_fprog loaded{static_cast<unsigned short>(length), program};
    // With thread sync the call answers 0 only when every thread took the filter.
    return syscall(SYS_seccomp, SECCOMP_SET_MODE_FILTER, SECCOMP_FILTER_FLAG_TSYNC, &loaded) == 0;
}

}  // namespace

bool loadFilter() {
    std::array<sock_filter, std::size(closureProgram)> program;
    std::copy(std::begin(closureProgram), std::end(closureProgram), program.begin());
    const auto self = static_cast<std::uint32_t>(getpid());
    for (sock_filter& instruction : program) {
        // For process id 4242, a comparison with 0x5e1f0001 becomes one with 0x1092.
        if (instruction.code == (BPF_JMP | BPF_JEQ | BPF_K) && instruction.k == ownPidMarker) instruction.k = self;
    }
    return load(program.data(), program.size());
}

bool loadOpeningFilter() {
    std::array<sock_filter, std::size(openingProgram)> program;
    std::copy(std::begin(openingProgram), std::end(openingProgram), program.begin());
    return load(program.data(), program.size());
}

}  // namespace reader
