/*
 * Starts programs as child processes and gathers how they ended. Both PDF runs go through one
 * helper that writes the bytes into a new scratch folder, spawns the reader with its output sent
 * to files there, waits, and reads those files back. Nothing here deletes the folders.
 */
#include "run.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>

extern char** environ;

namespace reader::testing {

namespace {

std::string slurp(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

// arguments[0] must be a path, as posix_spawn does not search PATH. A child ended by a signal
// gives 128 plus the signal's number, so SIGKILL (9) gives 137.
int spawn(const std::vector<std::string>& arguments, const std::string& out,
          const std::string& err) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    std::vector<char*> argv;
    for (const std::string& argument : arguments) {
        // These pointers borrow the strings in arguments, which outlive the call.
        argv.push_back(const_cast<char*>(argument.c_str()));
    }
    argv.push_back(nullptr);
    pid_t child = 0;
    const int started = posix_spawn(&child, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (started != 0) {
        throw std::runtime_error("cannot start " + arguments[0]);
    }
    int status = 0;
    // A signal can interrupt the wait, which then returns -1 and is tried again.
    while (waitpid(child, &status, 0) < 0) {
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

}  // namespace

std::string scratchFolder() {
    std::string pattern = ::testing::TempDir() + "/pdf-XXXXXX";
    // mkdtemp replaces the X's in place, so pattern becomes the folder's name.
    if (mkdtemp(pattern.data()) == nullptr) {
        throw std::runtime_error("cannot make a scratch folder");
    }
    return pattern;
}

namespace {

Outcome readWith(const std::vector<std::string>& prefix, const std::string& bytes) {
    const std::string folder = scratchFolder();
    const std::string path = folder + "/input.pdf";
    // The temporary stream closes at the end of this statement, so the file is complete before the
    // reader starts.
    std::ofstream(path, std::ios::binary) << bytes;
    std::vector<std::string> arguments = prefix;
    arguments.insert(arguments.end(), {READER_PROGRAM, "pdf", path, std::to_string(bytes.size())});
    Outcome outcome;
    outcome.status = spawn(arguments, folder + "/out", folder + "/err");
    outcome.out = slurp(folder + "/out");
    outcome.err = slurp(folder + "/err");
    return outcome;
}

}  // namespace

Outcome readPdf(const std::string& bytes) { return readWith({}, bytes); }

Outcome readPdfWithin(const std::string& bytes, std::uint64_t memory) {
#if defined(__SANITIZE_ADDRESS__)
    (void)memory;
    return readWith({}, bytes);
#else
    // prlimit sets the limit and then becomes the reader, so the status is the reader's own.
    return readWith({"/usr/bin/prlimit", "--data=" + std::to_string(memory)}, bytes);
#endif
}

bool runProgram(const std::vector<std::string>& arguments) {
    const std::string folder = scratchFolder();
    return spawn(arguments, folder + "/out", folder + "/err") == 0;
}

}  // namespace reader::testing
