#pragma once

#include <functional>

namespace Core {

// For when the window has gone, so that nothing is lost and nothing is left behind: every engine
// that only reads (a check, a load, a plan) is terminated, and no such engine starts any more;
// every engine that writes (a seal, a join, a practice change) runs to its end. `idle` is called
// once, on whichever thread gets there, when no call is left and every engine has ended; from
// then on no engine starts. Returns at once; safe from any thread.
void close(std::function<void()> idle);

}  // namespace Core
