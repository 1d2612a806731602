#pragma once

#include <nlohmann/json.hpp>

// The state of this Mac as the window shows it (the Desk record). Asking for it is also when an
// approval that has arrived in the company folder is noticed and kept.
//
// Modes: "new" (nothing set up), "waiting" (joined, the approval has not come yet), "ready" (may
// seal and check; the practice company is always ready) and "check" (checks only: set up that
// way, or its key is missing, or its approval was withdrawn). "canCheck" is true only in "ready"
// and "check", the two modes in which the window can show what a check found.
namespace desk {

nlohmann::json now();

}  // namespace desk
