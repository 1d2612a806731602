#include "base/inprocess.h"

#include "base/base.h"

namespace reader {

namespace {

std::vector<std::uint8_t> written;

}  // namespace

void stop(std::string_view message) {
    throw inprocess::Ended{inprocess::Ended::Kind::stopped, std::string(message)};
}

void unreadable() { throw inprocess::Ended{inprocess::Ended::Kind::unreadable, {}}; }

// The caller's own limits on memory and time (libFuzzer's) stand in for the process's bounds.
void boundProcess(std::uint64_t) {}

// The caller's process is no reader's: it stays as it is.
void openNoMore() {}

void writeResult(std::span<const std::uint8_t> bytes) { written.insert(written.end(), bytes.begin(), bytes.end()); }

void writeResult(std::span<const std::string_view> parts) {
    for (const std::string_view part : parts) {
        written.insert(written.end(), part.begin(), part.end());
    }
}

namespace inprocess {

void begin(std::int64_t points, std::int64_t pages, std::int64_t finePages) {
    startReading();
    maxPoints = points;
    maxPages = pages;
    maxFinePages = finePages;
    written.clear();
}

const std::vector<std::uint8_t>& result() { return written; }

}  // namespace inprocess
}  // namespace reader
