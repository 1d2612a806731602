#pragma once

#include <seccomp.h>

namespace reader {

// Linux: the reader's system-call filters, as libseccomp builds them; null when it cannot. The
// build turns them into the programs that filter.cpp loads, so that no reader spends time
// building them.

// The closure: an allow-list of what the reader and its libraries need, everything else refused.
scmp_filter_ctx makeFilter();

// The second stage, loaded on top of the first once the reader has loaded what it loads at need:
// no file is opened any more.
scmp_filter_ctx makeOpeningFilter();

}  // namespace reader
