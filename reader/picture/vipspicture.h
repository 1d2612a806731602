#pragma once

#include "base.h"
#include "canvas.h"
#include "format.h"

namespace reader::pixels {

// Reads a GIF, WebP, TIFF, HEIF or CMYK JPEG through libvips: header, refusals,
// decoding with colour matching into sRGB, flattening on white. Ends the process on every
// refusal.
Canvas vipsPicture(Content content, Format format);

}  // namespace reader::pixels
