#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

// A stand-in for the reader's frame, so that its modes run inside a fuzz target: where the frame
// ends the process, the stand-in throws, and each input returns.
namespace reader::standin {

// How a mode ended early.
struct Ended final {
    enum class Kind { stopped, unreadable };
    Kind kind;
    std::string message;  // the sentence of a stop
};

// Sets the limits and counters as the frame does before a mode runs, with a smaller number of
// points and pages so that each input stays quick, and forgets the last result.
void begin(std::int64_t points, std::int64_t pages, std::int64_t finePages);

// What the mode wrote with writeResult.
const std::vector<std::uint8_t>& result();

}  // namespace reader::standin
