#pragma once

#include <seccomp.h>

namespace reader {

// Linux: the reader's system-call filter, as libseccomp builds it; null when it cannot. The build
// turns it into the program that filter.cpp loads, so that no reader spends time building it.
scmp_filter_ctx makeFilter();

}  // namespace reader
