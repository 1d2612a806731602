#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace reader {

// The byte count of the command line: one optional sign, then ASCII digits and nothing else,
// within signed 64 bits. Only counts greater than 0 are returned.
std::optional<std::int64_t> byteCount(std::string_view text);

}  // namespace reader
