/*
 * Runs the reader program as a child process and turns what it did into values a test can check.
 * readPicture puts the bytes in a temporary file, starts the child with its standard output and
 * standard error on two pipes, collects both until they close and only then asks for the exit
 * status. picture takes such a reading, reports failures through GoogleTest and splits the output
 * into its size header and RGB rows.
 */
#include "reading.h"

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <fstream>

namespace reader::testing {

namespace {

std::string writeInput(const Bytes& bytes) {
    // The process number and this counter keep the paths of parallel test processes and repeated
    // calls apart.
    static std::atomic<int> counter{0};
    const std::string path = ::testing::TempDir() + "picture-" + std::to_string(getpid()) + "-" +
                             std::to_string(counter++) + ".input";
    // The stream is a temporary, so the file is flushed and closed at this statement's end, before
    // the child opens it.
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                static_cast<std::streamsize>(bytes.size()));
    return path;
}

// Reads both pipes to their ends at once, so that neither a large result nor a message can
// block the reader.
void drain(int outFd, int errFd, Reading& reading) {
    std::array<pollfd, 2> fds{pollfd{outFd, POLLIN, 0}, pollfd{errFd, POLLIN, 0}};
    std::vector<char> chunk(1 << 20);
    int open = 2;
    while (open > 0) {
        // A failed poll, for instance one interrupted by a signal, is simply tried again.
        if (poll(fds.data(), fds.size(), -1) < 0) continue;
        for (auto& fd : fds) {
            // A hang-up may come without POLLIN; it must still lead to a read, whose 0 closes the
            // slot. A closed slot holds -1, which poll skips.
            if (fd.fd < 0 || !(fd.revents & (POLLIN | POLLHUP))) continue;
            const ssize_t got = read(fd.fd, chunk.data(), chunk.size());
            if (got <= 0) {
                close(fd.fd);
                fd.fd = -1;
                --open;
            } else if (fd.fd == outFd) {
                reading.out.insert(reading.out.end(), chunk.begin(), chunk.begin() + got);
            } else {
                reading.err.append(chunk.data(), static_cast<std::size_t>(got));
            }
        }
    }
}

}  // namespace

Reading readPicture(const Bytes& bytes) {
    const std::string path = writeInput(bytes);
    const std::string count = std::to_string(bytes.size());
    int out[2];
    int err[2];
    // O_CLOEXEC keeps the pipes' own descriptors out of the child; the copies that dup2 makes as 1
    // and 2 do not carry the flag.
    if (pipe2(out, O_CLOEXEC) != 0 || pipe2(err, O_CLOEXEC) != 0) return {};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_adddup2(&actions, err[1], 2);
    const char* program = READER_PROGRAM;
    std::vector<char*> argv{const_cast<char*>(program), const_cast<char*>("picture"), const_cast<char*>(path.c_str()),
                            const_cast<char*>(count.c_str()), nullptr};
    pid_t child = -1;
    const int spawned = posix_spawn(&child, program, &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // While the parent held a write end, drain would never see the end of that pipe.
    close(out[1]);
    close(err[1]);
    Reading reading;
    if (spawned == 0) {
        // Draining comes before waitpid, because a child blocked on a full pipe would never exit.
        drain(out[0], err[0], reading);
        int status = 0;
        waitpid(child, &status, 0);
        // Death by a signal becomes 128 plus its number: signal 9 gives 137.
        reading.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    } else {
        close(out[0]);
        close(err[0]);
    }
    unlink(path.c_str());
    return reading;
}

std::vector<int> Result::at(std::uint32_t x, std::uint32_t y) const {
    // At width 4, the pixel (1, 2) starts at 3 * (2 * 4 + 1) = 27. The index is not checked, so x
    // and y must lie inside the picture.
    const std::size_t i = 3 * (std::size_t{y} * width + x);
    return {rgb[i], rgb[i + 1], rgb[i + 2]};
}

Result picture(const Reading& reading) {
    Result result;
    EXPECT_EQ(reading.status, 0) << reading.err;
    EXPECT_EQ(reading.err, "");
    if (reading.out.size() < 8) {
        ADD_FAILURE() << "no header in " << reading.out.size() << " bytes";
        return result;
    }
    const auto word = [&](std::size_t at) {
        // Big-endian: the bytes 0, 0, 1, 2 give 258.
        return std::uint32_t{reading.out[at]} << 24 | std::uint32_t{reading.out[at + 1]} << 16 |
               std::uint32_t{reading.out[at + 2]} << 8 | reading.out[at + 3];
    };
    result.width = word(0);
    result.height = word(4);
    EXPECT_EQ(reading.out.size(), 8 + 3 * std::size_t{result.width} * result.height);
    result.rgb.assign(reading.out.begin() + 8, reading.out.end());
    // The length check above does not stop the test, so the rows are brought to the size that at()
    // counts on.
    result.rgb.resize(3 * std::size_t{result.width} * result.height);
    return result;
}

}  // namespace reader::testing
