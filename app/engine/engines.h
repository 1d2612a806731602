#pragma once

namespace Core {

// Terminates every engine that is still running, and every engine started later, for when the
// application quits: no engine is left behind once the window has closed. Returns when they have
// ended; one that ignores SIGTERM is killed after a short grace. Safe from any thread.
void terminateAll();

}  // namespace Core
