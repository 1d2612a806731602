#pragma once

#include <string>
#include <string_view>

namespace reader {

// Which of the three ways out the system let through.
struct Openings {
    bool network = false;
    bool writing = false;
    bool programs = false;
};

// Tries to reach the network, to write a file beside path and to start a program.
Openings tryWaysOut(std::string_view path);

// "closed", or "open: " and the ways that were let through, in their fixed order; one line.
std::string reportLine(Openings openings);

// The closed-off mode: writes the report line of the ways out tried beside path.
void closedOff(std::string_view path);

}  // namespace reader
