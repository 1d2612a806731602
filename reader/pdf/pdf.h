#pragma once

#include "base/base.h"

namespace reader {

// The pdf mode: writes the JSON description of the document, or ends early.
void pdf(Content content);

}  // namespace reader
