// Puts only the Landlock part of the reader's closure in force, then tries ways out that it
// must deny on its own, and prints one line for each: its name and "allowed", or the error.
//
// landlock_attempts DIR      (DIR holds a file "existing")

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "closure/landlock.h"

namespace {

void report(const char* name, long result) {
    std::printf("%s: %s\n", name, result < 0 ? strerrorname_np(errno) : "allowed");
}

long connectToDiscard() {
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(9);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2 || prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0) return 127;
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    const std::string dir = argv[1];
    const std::string existing = dir + "/existing";
    reader::denyThroughLandlock();

    report("creat", creat((dir + "/created").c_str(), 0644));
    report("open O_WRONLY", open(existing.c_str(), O_WRONLY));
    report("truncate", truncate(existing.c_str(), 0));
    report("unlink", unlink(existing.c_str()));
    report("rename", rename(existing.c_str(), (dir + "/renamed").c_str()));
    report("mkdir", mkdir((dir + "/made").c_str(), 0700));
    report("symlink", symlink(existing.c_str(), (dir + "/symlinked").c_str()));
    report("connect", connectToDiscard());
    char name[] = "true";
    char* const arguments[] = {name, nullptr};
    report("execve", execve("/usr/bin/true", arguments, nullptr));
    // No exit handlers: a leak checker's would need a new process, which is refused here.
    std::fflush(stdout);
    _exit(0);
}
