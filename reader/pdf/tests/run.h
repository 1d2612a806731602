#pragma once

#include <nlohmann/json.hpp>

#include <cstdint>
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

// The same with the reader's data memory (heap, thread stacks and other private writable
// memory) limited to the given number of bytes, so that a reader that needed more fails. Under
// AddressSanitizer, whose shadow memory no such limit allows, the reader runs without it.
Outcome readPdfWithin(const std::string& bytes, std::uint64_t memory);

// Runs a program with its arguments, waiting for it; true when it ended with status 0.
bool runProgram(const std::vector<std::string>& arguments);

// A new empty folder for the test's files.
std::string scratchFolder();

}  // namespace reader::testing
