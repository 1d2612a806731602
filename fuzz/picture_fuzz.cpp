#include "expect.h"
#include "base/inprocess.h"
#include "picture/picture.h"

#include <cstdint>

namespace {

std::int64_t bigEndian(const std::uint8_t* at) {
    return std::int64_t{at[0]} << 24 | std::int64_t{at[1]} << 16 | std::int64_t{at[2]} << 8 | at[3];
}

}  // namespace

// The input as a picture file. A picture that is read is the upright size and then exactly that
// many RGB pixels, within the limit on points.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    constexpr std::int64_t points = 4000000;
    reader::inprocess::begin(points, 300, 20);
    try {
        reader::picture(reader::Content(data, size));
    } catch (const reader::inprocess::Ended& ended) {
        using Kind = reader::inprocess::Ended::Kind;
        expect(ended.kind == Kind::unreadable || !ended.message.empty(), "a stop has its sentence");
        return 0;
    }
    const std::vector<std::uint8_t>& result = reader::inprocess::result();
    expect(result.size() >= 8, "a picture read has its size");
    const std::int64_t width = bigEndian(result.data());
    const std::int64_t height = bigEndian(result.data() + 4);
    expect(width > 0 && height > 0 && width * height <= points, "the size is within the limit");
    expect(result.size() == 8 + 3 * static_cast<std::size_t>(width * height), "every pixel is there, once");
    return 0;
}
