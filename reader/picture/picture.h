#pragma once

#include "base/base.h"

namespace reader {

// The picture mode: writes the picture's upright size and its sRGB pixels, or ends early.
void picture(Content content);

}  // namespace reader
