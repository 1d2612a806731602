#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

// What every mode of the reader shares with the frame: the limits, the scan counters, the two
// ways to end early, and the one way to write the finished result.
namespace reader {

// The first byte-count bytes of the file, read after the closure was in force.
using Content = std::span<const std::uint8_t>;

// Limits, set once after the read and before the mode runs.
extern std::int64_t maxPoints;     // 120000000
extern std::int64_t maxPages;      // 300
extern std::int64_t maxFinePages;  // 20
extern std::int64_t maxNotes;      // 5000

// Content-scan counters, zeroed at the same point.
extern std::int64_t invisible;
extern std::int64_t pictures;
extern std::int64_t depth;
extern std::int64_t streams;

// Ends with status 3 and the sentence on standard error, no line end.
[[noreturn]] void stop(std::string_view message);

// Ends with status 2 and no words: the content cannot be read as asked.
[[noreturn]] void unreadable();

// From now on, lets the memory held through operator new grow by at most more bytes beyond what
// it holds now; an allocation past that ends the process through stop(sentence).
void boundMemory(std::size_t more, std::string_view sentence);

// Writes the whole result to standard output (retrying short writes) and returns; a failed write
// ends with status 2.
void writeResult(std::span<const std::uint8_t> bytes);

// The modes.
void closedOff();
void picture(Content content);
void pdf(Content content);

}  // namespace reader
