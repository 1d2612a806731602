#pragma once

#include <span>

namespace reader {

// Points standard input at /dev/null, and opens /dev/null on descriptor 1 or 2 if the caller left
// it closed, so that no file the reader opens later takes the place of a standard stream.
// Returns false when it cannot.
bool occupyStandardStreams();

// Moves the real standard output and standard error aside, to descriptors that only
// writeResult and stop use, and points descriptors 1 and 2 at /dev/null: whatever a library
// or the C library prints on its own then reaches no one. Returns false when /dev/null or a
// spare descriptor cannot be had.
bool setChannelsAside();

// The descriptors that carry the result and stop's sentence (1 and 2 until set aside).
int resultChannel();
int messageChannel();

// Writes all of bytes to fd, waiting out interruptions, short writes and a full non-blocking
// pipe. Returns false when the descriptor fails.
bool writeAll(int fd, std::span<const char> bytes);

}  // namespace reader
