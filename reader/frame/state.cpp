/*
 * Gives the namespace's shared variables their storage, with the argument list empty and the
 * numbers at zero.
 */
#include "arguments.h"
#include "frame.h"

namespace reader {

std::vector<std::string_view> args;

std::int64_t maxPoints = 0;
std::int64_t maxPages = 0;
std::int64_t maxFinePages = 0;
std::int64_t maxNotes = 0;

std::int64_t invisible = 0;
std::int64_t pictures = 0;
std::int64_t depth = 0;
std::int64_t streams = 0;

}  // namespace reader
