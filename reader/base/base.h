#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

// What the modes of the reader need from below: the limits, the scan counters, the two ways to
// end early, and the one way to write the finished result. reader_base ends the process and
// writes to the result channel; reader_base_inprocess returns to its caller instead.
namespace reader {

// The first byte-count bytes of the file, read after the closure was in force.
using Content = std::span<const std::uint8_t>;

// Limits, set once after the read and before the mode runs (by startReading, or a caller of its
// own).
extern std::int64_t maxPoints;     // 120000000
extern std::int64_t maxPages;      // 300
extern std::int64_t maxFinePages;  // 20
extern std::int64_t maxNotes;      // 5000

// Content-scan counters, zeroed at the same point.
extern std::int64_t invisible;
extern std::int64_t pictures;
extern std::int64_t depth;
extern std::int64_t streams;

// Sets the limits above to the reader's own and zeroes the counters.
void startReading();

// Ends with status 3 and the sentence on standard error, no line end.
[[noreturn]] void stop(std::string_view message);

// Ends with status 2 and no words: the content cannot be read as asked.
[[noreturn]] void unreadable();

// From now on, lets the memory held through operator new grow by at most more bytes beyond what
// it holds now; an allocation past that ends the process through stop(sentence).
void boundMemory(std::size_t more, std::string_view sentence);

// From now on no file can be opened. A mode calls it once it has loaded what it loads at need,
// before the content is parsed; ends with status 3 when the system will not have it.
void openNoMore();

// Writes the whole result to standard output (retrying short writes) and returns; a failed write
// ends with status 2.
void writeResult(std::span<const std::uint8_t> bytes);

}  // namespace reader
