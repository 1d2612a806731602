/*
 * Walks a PNG's chunks up to the image data, taking the frame count from one chunk and the default
 * image's role from another.
 */
#include "picture/apng.h"

#include <algorithm>
#include <array>
#include <cstddef>

namespace reader::pixels {

namespace {

constexpr std::array<std::uint8_t, 8> signature{0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};

std::uint32_t bigEndian(const std::uint8_t* at) {
    return std::uint32_t{at[0]} << 24 | std::uint32_t{at[1]} << 16 | std::uint32_t{at[2]} << 8 | at[3];
}

bool named(const std::uint8_t* type, const char* name) { return std::equal(type, type + 4, name); }

}  // namespace

std::int64_t pngPictures(Content content) {
    if (content.size() < signature.size() || !std::equal(signature.begin(), signature.end(), content.begin()))
        return 1;
    std::int64_t frames = -1;  // no animation control chunk yet
    bool defaultIsFrame = false;
    std::size_t at = signature.size();
    // Length, type and checksum take 12 bytes even around no data; at never passes the end, so the
    // subtraction cannot wrap.
    while (content.size() - at >= 12) {
        const std::uint32_t length = bigEndian(&content[at]);
        const std::uint8_t* type = &content[at + 4];
        if (length > content.size() - at - 12) break;
        if (named(type, "IDAT") || named(type, "IEND")) break;
        if (named(type, "acTL") && length == 8 && frames < 0) frames = bigEndian(&content[at + 8]);
        // Frame control ahead of IDAT makes the default image a frame itself.
        if (named(type, "fcTL") && frames >= 0) defaultIsFrame = true;
        at += 12 + std::size_t{length};
    }
    if (frames < 0) return 1;
    // If acTL says 5, an fcTL between it and IDAT gives 5, none gives 6.
    return frames + (defaultIsFrame ? 0 : 1);
}

}  // namespace reader::pixels
