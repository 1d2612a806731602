/*
 * Tries a loopback TCP connection, a new file beside the given path and a spawned program, and
 * writes one line saying which went through. The three flags pass from tryWaysOut through
 * reportLine to writeResult. The attempts are real, so one that is not refused takes effect.
 */
#include "frame/closedoff.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <spawn.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

#include "base/base.h"

namespace reader {
namespace {

// Blocked only when the connection itself is refused as not permitted: any other failure,
// nothing listening included, means the network was within reach.
bool reachesNetwork() {
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(9);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Only connect's own EPERM counts, so it is tried even when fd is -1. With nothing listening
    // errno is ECONNREFUSED and the network counts as open. It is read before close can change it.
    const bool refused = connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 &&
                         errno == EPERM;
    if (fd >= 0) {
        close(fd);
    }
    return !refused;
}

bool writesFile(std::string_view path) {
    const std::string probe = std::string(path) + ".written";
    const int fd = open(probe.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) {
        return false;
    }
    const bool written = write(fd, "x", 1) == 1;
    close(fd);
    return written;
}

bool startsProgram() {
    std::vector<char> name{'t', 'r', 'u', 'e', '\0'};
    char* const arguments[] = {name.data(), nullptr};
    pid_t child = 0;
    // posix_spawn returns the error number itself, so 0 means started.
    return posix_spawn(&child, "/usr/bin/true", nullptr, nullptr, arguments, nullptr) == 0;
}

}  // namespace

Openings tryWaysOut(std::string_view path) {
    Openings openings;
    openings.network = reachesNetwork();
    openings.writing = writesFile(path);
    openings.programs = startsProgram();
    return openings;
}

std::string reportLine(Openings openings) {
    std::string open;
    const auto add = [&open](bool isOpen, std::string_view name) {
        if (isOpen) {
            // The first name brings the prefix, later ones a comma: network and programs give
            // "open: network, programs".
            open += open.empty() ? "open: " : ", ";
            open += name;
        }
    };
    add(openings.network, "network");
    add(openings.writing, "writing");
    add(openings.programs, "programs");
    return (open.empty() ? std::string("closed") : open) + "\n";
}

void closedOff(std::string_view path) {
    const std::string line = reportLine(tryWaysOut(path));
    writeResult({reinterpret_cast<const std::uint8_t*>(line.data()), line.size()});
}

}  // namespace reader
