#pragma once

#include <string>

// Where the engine keeps things on this computer, all under the user's own data folder.
namespace places {

// $XDG_DATA_HOME/tolvane/engine, by default ~/.local/share/tolvane/engine; made on first use,
// readable by the user only.
std::string engine();
// The user's home folder.
std::string home();

std::string state();            // this computer's setup
std::string keys();             // department secret keys
std::string practice();         // the practice company's own state
std::string practiceFiles();    // the three practice copies, where people can open them
std::string registry();         // what this computer sealed or verified, by what it shows
std::string companies();        // the authorities this computer keeps as a company's IT side
std::string withdrawals();      // what this computer learnt of its companies' withdrawn approvals

// Folder names under the home folder that joining a department adds.
std::string sealFolder();
std::string checkFolder();

// The folder watcher's own: the lock that keeps it one per user, in the session's runtime
// folder ($XDG_RUNTIME_DIR) when there is one, else in the engine folder; the short log of what
// it told; what it has told already; and the entry that starts it at sign-in.
std::string watchLock();
std::string watchLog();
std::string watchSeen();
std::string autostartEntry();
// $XDG_RUNTIME_DIR, or empty outside a desktop session.
std::string runtime();

}  // namespace places
