#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

// reader_base_inprocess: the modes' ways out for a caller that runs them in its own process, as
// the fuzz targets do. Where reader_base ends the process, this variant throws, so that each
// input returns to the caller.
namespace reader::inprocess {

// How a mode ended early.
struct Ended final {
    enum class Kind { stopped, unreadable };
    Kind kind;
    std::string message;  // the sentence of a stop
};

// Sets the limits and counters as the reader does before a mode runs, with a smaller number of
// points and pages so that each input stays quick, and forgets the last result.
void begin(std::int64_t points, std::int64_t pages, std::int64_t finePages);

// What the mode wrote with writeResult.
const std::vector<std::uint8_t>& result();

}  // namespace reader::inprocess
