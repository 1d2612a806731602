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

// Bounds the whole process, every library's allocations included, to at most more bytes beyond
// what it holds now, with the kernel's limits on data and CPU time as a backstop; set once,
// before any reading. Meeting a bound ends the reading through boundMet.
void boundProcess(std::uint64_t more);

// The sentence with which a reading ends when it meets a bound of memory or work; the mode sets
// it before it starts. Until then a bound met ends with status 2.
void setBoundSentence(std::string_view sentence);

// Ends with the bound's sentence (status 3).
[[noreturn]] void boundMet();

// While threads share the bounds, which of them meets one first is a matter of timing: meeting
// it then fails the allocation or the work and is remembered, instead of ending the process.
// Sharing, or ending the sharing, forgets that a bound was met.
void shareBounds(bool threads);
bool boundsMetWhileShared();

// Tells that a bound was met: ends the reading through boundMet, or while the bounds are
// shared, remembers it and returns.
void meetBound();

// From now on no file can be opened. A mode calls it once it has loaded what it loads at need,
// before the content is parsed; ends with status 3 when the system will not have it.
void openNoMore();

// Writes the whole result to standard output (retrying short writes) and returns; a failed write
// ends with status 2.
void writeResult(std::span<const std::uint8_t> bytes);
// The same for a result made in parts, written one after another once all are made.
void writeResult(std::span<const std::string_view> parts);

}  // namespace reader
