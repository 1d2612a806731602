#pragma once

#include <span>

namespace reader {

// How the process is closed off: closure.h's closeOff in the reader, another in some tests.
using Closure = bool (*)(std::span<const int> kept);

// One reading, from the command line to the exit status; it never returns.
[[noreturn]] void run(int argc, char** argv, Closure closeOff);

}  // namespace reader
