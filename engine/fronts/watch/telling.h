#pragma once

#include "fronts/watch/arrival.h"

#include <string>
#include <string_view>
#include <vector>

// What the user is told of the outcomes of one burst: one notice for a single file, one summary
// for several ("12 files sealed", "3 of 40 files are not verified"), the seals apart from the
// checks.
struct Notice {
    std::string title;
    std::string body;
    std::vector<std::string> open;  // the files that "Open in Tolvane" opens
};

std::vector<Notice> notices(const std::vector<Outcome>& outcomes);

// A text from outside (a file's name) with its control characters written out, so that it
// shows as one line and as what it is.
std::string visible(std::string_view text);

// Adds the outcomes to the short log in the state folder, one JSON object a line, keeping the
// latest few hundred lines; written whole, so a kill leaves the old log or the new one.
void keepInLog(const std::string& path, const std::vector<Outcome>& outcomes);
