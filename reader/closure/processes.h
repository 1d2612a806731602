#pragma once

namespace reader {

// Linux: hides the user's other processes by covering /proc with an empty file system in a user
// and mount namespace of the process's own. Best effort: a kernel that does not let an
// unprivileged process have them keeps /proc as it is, and the system-call filter's second stage
// is what closes it. Only a process of one thread can do it.
void hideOtherProcesses();

}  // namespace reader
