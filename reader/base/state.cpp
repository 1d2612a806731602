#include "base.h"

namespace reader {

std::int64_t maxPoints = 0;
std::int64_t maxPages = 0;
std::int64_t maxFinePages = 0;
std::int64_t maxNotes = 0;

std::int64_t invisible = 0;
std::int64_t pictures = 0;
std::int64_t depth = 0;
std::int64_t streams = 0;

void startReading() {
    maxPoints = 120000000;
    maxPages = 300;
    maxFinePages = 20;
    maxNotes = 5000;
    invisible = 0;
    pictures = 0;
    depth = 0;
    streams = 0;
}

}  // namespace reader
