#pragma once

namespace reader {

// Linux: loads the system-call filter on every thread of the process. Returns false when it
// could not be loaded.
bool loadFilter();

}  // namespace reader
