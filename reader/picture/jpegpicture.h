#pragma once

#include <optional>

#include "base/base.h"
#include "picture/canvas.h"

namespace reader::pixels {

// Reads a JPEG of grey or RGB colour with libjpeg itself: the pictures people send most, and
// read this way they are spared the start-up of libvips, which costs far more than decoding a
// small photo. Nothing when the content is not such a JPEG (CMYK ones go to libvips, which
// knows how to show them without a profile). Ends the process on every refusal.
std::optional<Canvas> jpegPicture(Content content);

}  // namespace reader::pixels
