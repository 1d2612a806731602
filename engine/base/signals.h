#pragma once

#include <sys/types.h>

// How the engine ends when the window terminates it: at once and without a word, leaving no
// half-written file behind and no reader running.
namespace signals {

// Installed once at start: termination ends the process quietly; a closed pipe is not fatal.
void install();

// The named temporary file that termination must remove, if any (one at a time).
void holdTemp(const char* path);
void releaseTemp(const char* path);

// Reader processes that termination must stop with us.
void holdChild(pid_t pid);
void releaseChild(pid_t pid);

}  // namespace signals
