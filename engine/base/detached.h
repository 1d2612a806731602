#pragma once

#include <string>
#include <vector>

// Starts a program that lives on by itself: in a session of its own, with its standard streams
// on the null device and no other descriptor of ours, so that whoever reads our output sees it
// end when we end, and nobody waits for the program. `words[0]` is the program's path.
// False when it could not be started.
bool startDetached(const std::vector<std::string>& words);
