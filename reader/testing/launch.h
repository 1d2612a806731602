#pragma once

#include <string>
#include <vector>

// How a program that a test started ended, and what it wrote.
struct Ended {
    int status = -1;  // the exit status, or -1 when a signal ended it
    int signal = 0;   // the signal that ended it, or 0
    std::string out;
    std::string err;
};

// Runs the program with these arguments (the first is the program's path) to its end, with
// standard input from /dev/null and both outputs caught; with output given, standard output
// goes to that descriptor instead.
Ended launch(const std::vector<std::string>& arguments, int output = -1);
