#pragma once

#include <nlohmann/json.hpp>

#include <string>
#include <vector>

namespace reader::testing {

// How one run of the reader's pdf mode ended.
struct Outcome final {
    int status = -1;
    std::string out;
    std::string err;

    nlohmann::json json() const { return nlohmann::json::parse(out); }
};

// Runs the reader's pdf mode on the bytes, from a file in a folder of the test's own.
Outcome readPdf(const std::string& bytes);

// Runs a program with its arguments, waiting for it; true when it ended with status 0.
bool runProgram(const std::vector<std::string>& arguments);

// A new empty folder for the test's files.
std::string scratchFolder();

}  // namespace reader::testing
