#pragma once

#include <span>

namespace reader {

// Closes this process off for good, on every thread it has or will have: no network, no file
// writes, no new programs; reading stays possible. Every descriptor but 0, 1, 2 and those in
// kept is closed first. Returns false when the system would not put the closure in force.
bool closeOff(std::span<const int> kept);

}  // namespace reader
