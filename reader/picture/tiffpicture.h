#pragma once

#include <optional>

#include "base/base.h"
#include "picture/canvas.h"

namespace reader::pixels {

// Reads a TIFF of grey or RGB samples without alpha, 8 or 16 bits, in strips, with libtiff
// itself, a row at a time: scans come this way, often at the largest sizes, and libvips would
// hold several whole strips of them at once. Nothing when the file is laid out otherwise
// (tiles, alpha, other colour spaces), so that libvips reads it. Ends the process on every
// refusal.
std::optional<Canvas> tiffPicture(Content content);

}  // namespace reader::pixels
