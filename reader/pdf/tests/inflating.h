#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace reader::testing {

// Zlib data (as /FlateDecode reads it) that decodes to piece repeated times over, made without
// compressing the whole: gigabytes of decoded bytes cost a moment and a few megabytes here.
std::string inflating(std::string_view piece, std::size_t times);

// Zlib data of the bytes, compressed as they are.
std::string deflated(std::string_view bytes);

}  // namespace reader::testing
