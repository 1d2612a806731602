#pragma once

#include <string_view>
#include <vector>

namespace reader {

// The command line as the process got it: the program path, the mode, the path, the byte count.
extern std::vector<std::string_view> args;

}  // namespace reader
