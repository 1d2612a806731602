#pragma once

#include <span>
#include <string_view>

namespace reader {

// What the reader says when the system will not put the closure in force, with the machine
// named as Linux names it, as the application and the engine do.
inline constexpr std::string_view closureRefused =
    "The file was not opened, because this computer would not close the reader off from the "
    "network first.";

// Closes this process off for good, on every thread it has or will have: no network, no file
// writes, no new programs, no core file, and no reach into any other process; reading stays
// possible. Every descriptor but 0, 1, 2 and those in kept is closed first. Returns false when
// the system would not put the closure in force.
bool closeOff(std::span<const int> kept);

// The closure's second stage, once what is loaded at need is loaded: no file can be opened any
// more. Returns false when the system would not put it in force.
bool closeOpening();

}  // namespace reader
