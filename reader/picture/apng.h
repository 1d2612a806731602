#pragma once

#include <cstdint>

#include "base/base.h"

namespace reader::pixels {

// How many pictures a PNG file holds: the frames of an animated PNG, counting a default image
// that is not itself a frame, or 1 for any other file. The PNG decoder shows only the default
// image and does not tell about animation, so the chunks before the image data are read here.
std::int64_t pngPictures(Content content);

}  // namespace reader::pixels
