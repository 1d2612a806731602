#pragma once

#include <cstdint>
#include <optional>
#include <span>

namespace reader::pixels {

// The orientation tag of the first image in an Exif block: the body of a JPEG's APP1 segment,
// starting with "Exif\0\0", or a PNG's eXIf chunk, which may leave that out. Nothing when the
// block has no such tag that reads as an integer.
std::optional<std::int64_t> exifOrientation(std::span<const std::uint8_t> block);

}  // namespace reader::pixels
