#pragma once

#include "pdf/page.h"

#include <cstdint>
#include <string>

namespace reader::paper {

// The JSON text of one read page, byte for byte what the object of its parts and the scan's
// counts ("ops") dumps to with jsonText, made on the thread that read the page. The renderings
// are written as Base64 straight into the text: it holds no character a JSON string escapes,
// and escaping megabytes of it one byte at a time would cost more than drawing them.
std::string pageText(const PageParts& parts, std::int64_t invisible, std::int64_t pictures);

}  // namespace reader::paper
