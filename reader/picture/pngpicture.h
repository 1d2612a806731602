#pragma once

#include "base/base.h"
#include "picture/canvas.h"

namespace reader::pixels {

// Reads a PNG with libpng itself, a band of rows at a time into the result: screenshots and
// drawings are sent as often as photos, and libvips would hold hundreds of rows at once and cost
// its start-up besides. Ends the process on every refusal.
Canvas pngPicture(Content content);

}  // namespace reader::pixels
