#pragma once

#include <cstdint>
#include <optional>
#include <span>

namespace reader::pixels {

// The orientation tag of the first image in an Exif block: the body of a JPEG's APP1 segment,
// starting with "Exif\0\0", or a PNG's eXIf chunk, which may leave that out. Nothing when the
// block has no such tag that reads as an integer.
std::optional<std::int64_t> exifOrientation(std::span<const std::uint8_t> block);

// The width and height that the first image of a TIFF file is said to have, read from the same
// structure; nothing when either is not there.
struct StoredSize final {
    std::int64_t width;
    std::int64_t height;
};
std::optional<StoredSize> tiffSize(std::span<const std::uint8_t> file);

}  // namespace reader::pixels
