/*
 * Starts a program with posix_spawn, gathers its output through two pipes and then reaps it. The
 * parent closes its copies of the write ends before draining, since a pipe reports its end only
 * when no writer is left. It waits for the child after both pipes have ended, so a child with much
 * to say is not stuck on a full pipe.
 */
#include "launch.h"

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <stdexcept>

extern char** environ;

namespace {

// Reads both pipes to their ends at once, so that neither fills while the other is waited on.
void drain(int outFd, int errFd, Ended& ended) {
    std::array<pollfd, 2> fds{{{outFd, POLLIN, 0}, {errFd, POLLIN, 0}}};
    std::string* sinks[] = {&ended.out, &ended.err};
    int open = 2;
    while (open > 0) {
        if (poll(fds.data(), fds.size(), -1) < 0) {
            if (errno == EINTR) continue;
            throw std::runtime_error("poll failed");
        }
        for (std::size_t i = 0; i < fds.size(); ++i) {
            // A hang-up can come without POLLIN, so whatever the event, read decides: 0 means the
            // end.
            if (fds[i].fd < 0 || fds[i].revents == 0) continue;
            char buffer[4096];
            const ssize_t got = read(fds[i].fd, buffer, sizeof buffer);
            if (got > 0) {
                sinks[i]->append(buffer, static_cast<std::size_t>(got));
            } else if (got == 0 || errno != EINTR) {
                close(fds[i].fd);
                // poll passes over negative descriptors, so the other pipe keeps its index and its
                // sink.
                fds[i].fd = -1;
                --open;
            }
        }
    }
}

}  // namespace

Ended launch(const std::vector<std::string>& arguments, int output) {
    int out[2];
    int err[2];
    if (pipe2(out, O_CLOEXEC) != 0 || pipe2(err, O_CLOEXEC) != 0) {
        throw std::runtime_error("no pipes");
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    // The duplicates on 1 and 2 lose O_CLOEXEC and outlive the exec. With `output` given, the out
    // pipe has no writer once the parent closes its end, and `ended.out` stays empty.
    posix_spawn_file_actions_adddup2(&actions, output >= 0 ? output : out[1], 1);
    posix_spawn_file_actions_adddup2(&actions, err[1], 2);
    std::vector<char*> argv;
    for (const std::string& argument : arguments) {
        argv.push_back(const_cast<char*>(argument.c_str()));
    }
    argv.push_back(nullptr);
    pid_t child = 0;
    const int spawned = posix_spawn(&child, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(out[1]);
    close(err[1]);
    if (spawned != 0) {
        close(out[0]);
        close(err[0]);
        throw std::runtime_error("cannot start " + arguments.front());
    }
    Ended ended;
    drain(out[0], err[0], ended);
    int status = 0;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    if (WIFEXITED(status)) {
        ended.status = WEXITSTATUS(status);
    } else if (WIFSIGNALED(status)) {
        ended.signal = WTERMSIG(status);
    }
    return ended;
}
