#include "base/detached.h"

#include <cerrno>
#include <fcntl.h>
#include <linux/close_range.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

bool startDetached(const std::vector<std::string>& words) {
    if (words.empty()) return false;
    std::vector<char*> argv;
    for (const std::string& word : words) argv.push_back(const_cast<char*>(word.c_str()));
    argv.push_back(nullptr);
    int ready[2];
    if (::pipe2(ready, O_CLOEXEC) != 0) return false;

    // Twice forked: the middle process makes the new session and ends at once, so the program is
    // nobody's child here and can never take a terminal back. Only calls that are safe after a
    // fork in a program with threads run before exec.
    const pid_t middle = ::fork();
    if (middle < 0) {
        ::close(ready[0]);
        ::close(ready[1]);
        return false;
    }
    if (middle == 0) {
        ::setsid();
        const pid_t program = ::fork();
        if (program != 0) ::_exit(program < 0 ? 1 : 0);
        const int null = ::open("/dev/null", O_RDWR);
        if (null < 0) ::_exit(127);
        ::dup2(null, STDIN_FILENO);
        ::dup2(null, STDOUT_FILENO);
        ::dup2(null, STDERR_FILENO);
        // Everything but the three streams closes on exec, the pipe that tells whether exec worked
        // among them.
        if (::syscall(SYS_close_range, 3U, ~0U, CLOSE_RANGE_CLOEXEC) != 0) {
            for (int fd = 3; fd < 65536; ++fd) {
                if (fd != ready[1]) ::close(fd);
            }
        }
        if (::chdir("/") != 0) ::_exit(127);
        ::execv(argv[0], argv.data());
        const char failed = 1;
        [[maybe_unused]] ssize_t told = ::write(ready[1], &failed, 1);
        ::_exit(127);
    }
    ::close(ready[1]);
    int status = 0;
    while (::waitpid(middle, &status, 0) < 0 && errno == EINTR) {
    }
    // The pipe closes without a byte once exec worked, or once the program could not be forked.
    char failed = 0;
    ssize_t n;
    do {
        n = ::read(ready[0], &failed, 1);
    } while (n < 0 && errno == EINTR);
    ::close(ready[0]);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 && n == 0;
}
