#pragma once

#include "base/base.h"

namespace reader::pixels {

// The picture formats read here, told by their first bytes.
enum class Format { none, jpeg, png, gif, webp, tiff, heif };

Format formatOf(Content content);

}  // namespace reader::pixels
