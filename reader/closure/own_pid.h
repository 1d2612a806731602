#pragma once

#include <cstdint>

namespace reader {

// The filter is built before any reader runs, so where a rule names the reader's own process it
// holds this marker, and the loader puts the process id in its place. No other rule compares an
// argument with this value.
inline constexpr std::uint32_t ownPidMarker = 0x5e1f0001;

}  // namespace reader
