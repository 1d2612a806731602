#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace reader::testing {

using Bytes = std::vector<std::uint8_t>;

// What the reader did with one file in picture mode.
struct Reading final {
    int status = -1;
    Bytes out;
    std::string err;
};

// Runs the real reader, closure and all, on a file holding `bytes`.
Reading readPicture(const Bytes& bytes);

// The reader's output taken apart: the upright size and the RGB rows.
struct Result final {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    Bytes rgb;

    // The pixel at (x, y), as {r, g, b}.
    std::vector<int> at(std::uint32_t x, std::uint32_t y) const;
};

// The result of a reading that ended with status 0 and wrote nothing on standard error; fails
// the test otherwise, and when the output's length does not match its header.
Result picture(const Reading& reading);

}  // namespace reader::testing
