#include "closure/landlock.h"

#include <sys/syscall.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>

namespace reader {
namespace {

// The kernel's own names and values, written out because the system headers of older
// distributions stop at the second version of the interface.
constexpr std::uint64_t fsExecute = 1ULL << 0;
constexpr std::uint64_t fsWriteFile = 1ULL << 1;
constexpr std::uint64_t fsRemoveDir = 1ULL << 4;
constexpr std::uint64_t fsRemoveFile = 1ULL << 5;
constexpr std::uint64_t fsMakeChar = 1ULL << 6;
constexpr std::uint64_t fsMakeDir = 1ULL << 7;
constexpr std::uint64_t fsMakeReg = 1ULL << 8;
constexpr std::uint64_t fsMakeSock = 1ULL << 9;
constexpr std::uint64_t fsMakeFifo = 1ULL << 10;
constexpr std::uint64_t fsMakeBlock = 1ULL << 11;
constexpr std::uint64_t fsMakeSym = 1ULL << 12;
constexpr std::uint64_t fsRefer = 1ULL << 13;
constexpr std::uint64_t fsTruncate = 1ULL << 14;
constexpr std::uint64_t fsIoctlDev = 1ULL << 15;
constexpr std::uint64_t fsResolveUnix = 1ULL << 16;
constexpr std::uint64_t netBindTcp = 1ULL << 0;
constexpr std::uint64_t netConnectTcp = 1ULL << 1;
constexpr std::uint64_t netBindUdp = 1ULL << 2;
constexpr std::uint64_t netSendUdp = 1ULL << 3;
constexpr std::uint64_t scopeAbstractUnix = 1ULL << 0;
constexpr std::uint64_t scopeSignal = 1ULL << 1;
constexpr unsigned askVersion = 1U << 0;
constexpr unsigned allThreads = 1U << 3;

struct Ruleset {
    std::uint64_t handledFs = 0;
    std::uint64_t handledNet = 0;
    std::uint64_t scoped = 0;
};

// What this kernel's version handles, with no rule granting any of it back. Device ioctls are
// in because a terminal opened afresh could otherwise have keystrokes pushed into it.
Ruleset denials(long version) {
    Ruleset ruleset;
    ruleset.handledFs = fsExecute | fsWriteFile | fsRemoveDir | fsRemoveFile | fsMakeChar |
                        fsMakeDir | fsMakeReg | fsMakeSock | fsMakeFifo | fsMakeBlock | fsMakeSym;
    if (version >= 2) ruleset.handledFs |= fsRefer;
    if (version >= 3) ruleset.handledFs |= fsTruncate;
    if (version >= 4) ruleset.handledNet |= netBindTcp | netConnectTcp;
    if (version >= 5) ruleset.handledFs |= fsIoctlDev;
    if (version >= 6) ruleset.scoped |= scopeAbstractUnix | scopeSignal;
    if (version >= 9) ruleset.handledFs |= fsResolveUnix;
    if (version >= 10) ruleset.handledNet |= netBindUdp | netSendUdp;
    return ruleset;
}

// The part of the ruleset that a kernel of this version reads.
std::size_t rulesetSize(long version) {
    if (version >= 6) return sizeof(Ruleset);
    if (version >= 4) return offsetof(Ruleset, scoped);
    return offsetof(Ruleset, handledNet);
}

}  // namespace

void denyThroughLandlock() {
    const long version = syscall(SYS_landlock_create_ruleset, nullptr, 0, askVersion);
    if (version < 1) {
        return;
    }
    const Ruleset ruleset = denials(version);
    const long fd = syscall(SYS_landlock_create_ruleset, &ruleset, rulesetSize(version), 0);
    if (fd < 0) {
        return;
    }
    // All threads at once where the kernel can, in case a library's start-up made one already.
    syscall(SYS_landlock_restrict_self, fd, version >= 8 ? allThreads : 0U);
    close(static_cast<int>(fd));
}

}  // namespace reader
