#pragma once

#include <string>
#include <vector>

// The commands the window runs, each answering on standard output with one JSON record a line,
// and every failure as one {"error": sentence} line.
namespace window {

int run(const std::vector<std::string>& words);

}  // namespace window
