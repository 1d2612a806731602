// The reader's start-up with a closure that makes noise the way libraries do: on all three standard
// streams directly and through stdio left unflushed, and, when the first argument is "throw",
// with an exception that nothing catches. The other arguments are the reader's.

#include <stdio.h>
#include <unistd.h>

#include <iostream>
#include <stdexcept>
#include <string_view>

#include "closure/closure.h"
#include "frame/start.h"

namespace {

bool throws = false;

bool noisyCloseOff(std::span<const int> kept) {
    const bool closed = reader::closeOff(kept);
    write(STDIN_FILENO, "noise\n", 6);
    write(STDOUT_FILENO, "noise\n", 6);
    write(STDERR_FILENO, "noise\n", 6);
    printf("buffered noise");
    fprintf(stderr, "warning: noise\n");
    std::cerr << "more noise" << std::endl;
    if (throws) {
        throw std::runtime_error("noise");
    }
    return closed;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        return 127;
    }
    throws = std::string_view(argv[1]) == "throw";
    reader::run(argc - 1, argv + 1, noisyCloseOff);
}
