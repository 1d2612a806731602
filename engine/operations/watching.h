#pragma once

#include <string>

// Whether this computer's two folders are to be watched, and keeping the watcher
// (`corvellseal watch`) running while they are: started at sign-in by an autostart entry when
// the setup asks for it, and otherwise by the engine when the window asks for the state.
namespace watching {

struct Duty {
    bool watch = false;  // joined a department whose approval was not withdrawn
    bool downloads = false;
    bool autostart = false;
    // Why this computer cannot seal now, as a sentence; empty when it can.
    std::string noSeal;
};

Duty duty();

// Brings the autostart entry and the watcher in line with the duty: writes or removes the entry,
// starts a watcher when none runs in this session, or tells a running one to end. Never fails:
// the folders are a convenience beside what the window asked for.
void keepUp();

// Writes the autostart entry, or removes it.
void autostart(bool wanted);

// This engine program's own path.
std::string program();

}  // namespace watching
