#pragma once

#include <cstdint>
#include <optional>

#include "base/base.h"

namespace reader::pixels {

// The frames of an animated WebP whose chunks lie end to end as its RIFF header says, or nothing
// for any other file. libvips finds each frame by walking the frames before it, so a file of some
// hundred thousand frames would hold it for minutes before it tells their number.
std::optional<std::int64_t> webpFrames(Content content);

}  // namespace reader::pixels
