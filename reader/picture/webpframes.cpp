/*
 * Counts an animated WebP's frames by hopping from chunk header to chunk header, decoding nothing
 * and reading just one payload byte, the flags of a leading VP8X. A chunk that overruns the size
 * the RIFF header gives yields nothing, not a partial count.
 */
#include "picture/webpframes.h"

#include <algorithm>
#include <cstddef>

namespace reader::pixels {

namespace {

std::uint32_t littleEndian(const std::uint8_t* at) {
    return std::uint32_t{at[0]} | std::uint32_t{at[1]} << 8 | std::uint32_t{at[2]} << 16 | std::uint32_t{at[3]} << 24;
}

bool named(const std::uint8_t* type, const char* name) { return std::equal(type, type + 4, name); }

constexpr std::uint8_t animated = 0x02;  // in the flags of the VP8X chunk

}  // namespace

std::optional<std::int64_t> webpFrames(Content content) {
    if (content.size() < 12 || !named(&content[0], "RIFF") || !named(&content[8], "WEBP")) return std::nullopt;
    const std::size_t end = std::size_t{8} + littleEndian(&content[4]);
    if (end > content.size()) return std::nullopt;
    std::int64_t frames = 0;
    bool animation = false;
    for (std::size_t at = 12; at < end;) {
        if (end - at < 8) return std::nullopt;
        const std::uint8_t* type = &content[at];
        const std::size_t length = littleEndian(&content[at + 4]);
        // Compared with what is left, so a huge length cannot wrap the sum.
        if (length > end - at - 8) return std::nullopt;
        if (at == 12) animation = named(type, "VP8X") && length >= 1 && (content[at + 8] & animated) != 0;
        if (named(type, "ANMF")) ++frames;
        // Chunks are padded to even lengths: 5 bytes of payload move on by 8 + 5 + 1 = 14.
        at += 8 + length + (length & 1);
    }
    if (!animation) return std::nullopt;
    return frames;
}

}  // namespace reader::pixels
