/*
 * Turns a mode's early ends into exceptions and gathers its output in memory; begin must come
 * before each input, because limits, counters and output outlast a run.
 */
#include "reader_standin.h"

#include "frame.h"

namespace reader {

namespace {

std::vector<std::uint8_t> written;

}  // namespace

void stop(std::string_view message) { throw standin::Ended{standin::Ended::Kind::stopped, std::string(message)}; }

void unreadable() { throw standin::Ended{standin::Ended::Kind::unreadable, {}}; }

// libFuzzer's own limit on memory stands in for the frame's bound.
void boundMemory(std::size_t, std::string_view) {}

// Appends, so two writes of 8 and 12 bytes give a result of 20.
void writeResult(std::span<const std::uint8_t> bytes) { written.insert(written.end(), bytes.begin(), bytes.end()); }

namespace standin {

void begin(std::int64_t points, std::int64_t pages, std::int64_t finePages) {
    maxPoints = points;
    maxPages = pages;
    maxFinePages = finePages;
    maxNotes = 5000;
    invisible = 0;
    pictures = 0;
    depth = 0;
    streams = 0;
    written.clear();
}

// Refers to the shared buffer itself: the next begin empties it, so copy what must last.
const std::vector<std::uint8_t>& result() { return written; }

}  // namespace standin
}  // namespace reader
