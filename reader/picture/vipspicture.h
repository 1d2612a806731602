#pragma once

#include "base/base.h"
#include "picture/canvas.h"
#include "picture/format.h"

namespace reader::pixels {

// Reads a GIF, WebP, TIFF, HEIF or CMYK JPEG through libvips: header, refusals,
// decoding with colour matching into sRGB, flattening on white. Ends the process on every
// refusal.
Canvas vipsPicture(Content content, Format format);

}  // namespace reader::pixels
