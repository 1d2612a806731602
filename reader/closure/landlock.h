#pragma once

namespace reader {

// Linux: denies, through Landlock and as far as this kernel's Landlock knows them, every way
// of changing the filesystem, running a file and reaching the network. Best effort: a kernel
// without Landlock keeps only the system-call filter.
void denyThroughLandlock();

}  // namespace reader
