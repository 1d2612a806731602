#pragma once

namespace reader {

// Linux: loads the closure's system-call filter on every thread of the process. Returns false
// when it could not be loaded.
bool loadFilter();

// Linux: loads the second stage on every thread: from now on no file can be opened. Returns
// false when it could not be loaded.
bool loadOpeningFilter();

}  // namespace reader
