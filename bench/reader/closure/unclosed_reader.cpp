// The reader's start-up with a closure that does nothing, for the benchmark only: beside the
// real reader on the same command line, the difference is what the closure costs.

#include <span>

#include "frame/start.h"

namespace {

bool leaveOpen(std::span<const int>) { return true; }

}  // namespace

int main(int argc, char** argv) { reader::run(argc, argv, leaveOpen); }
