#pragma once

#include <cstdint>

namespace reader::pixels {

// What a decoder learns from a file before it decodes a single pixel.
struct Header final {
    std::int64_t count = 0;        // pictures in the file: pages or frames
    std::int64_t width = 0;        // stored size, before turning upright
    std::int64_t height = 0;
    std::int64_t orientation = 1;  // the file's orientation tag, as found
};

// Ends the process unless the header lets the picture be decoded: the count is looked at first,
// then the size, and only sides of at most 60000 are multiplied.
void admit(const Header& header);

// Ends the process because the picture is larger than the limits, for decoders that tell so
// before the header is out.
[[noreturn]] void tooLarge();

// A picture that meets a bound of memory or work is too large as well.
void startPicture();

// Ends the process because the picture's data stops short of its end.
[[noreturn]] void incomplete();

}  // namespace reader::pixels
