/*
 * Works out where the engine keeps its files, from the XDG variables or the home folder. Some
 * functions also make the folder they name, while others only join a path and leave making it to
 * the caller. Nearly everything of the engine's hangs below engine(), so asking even for a plain
 * file path such as state() makes that folder and can throw a Refusal.
 */
#include "storage/places.h"

#include "base/files.h"
#include "base/refusal.h"

#include <cstdlib>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace places {
namespace {

// The XDG rule: a relative value is to be ignored.
std::string absolute(const char* variable) {
    const char* value = std::getenv(variable);
    return value != nullptr && value[0] == '/' ? value : "";
}

std::string data() {
    const std::string xdg = absolute("XDG_DATA_HOME");
    return xdg.empty() ? files::join(home(), ".local/share") : xdg;
}

std::string config() {
    const std::string xdg = absolute("XDG_CONFIG_HOME");
    return xdg.empty() ? files::join(home(), ".config") : xdg;
}

// Gives the path back once the folder exists, so that it can wrap the path in a return statement.
std::string made(const std::string& path) {
    try {
        files::makeFolders(path, 0700);
    } catch (const std::exception&) {
        throw Refusal("Tolvane cannot keep its settings on this computer, because the folder " + path +
                      " cannot be made.");
    }
    return path;
}

// The folder is this user's alone: not a link, not another's, not open to others' writing, so
// that nobody else can hold the lock in it or put one of their own there.
std::string ours(const std::string& path) {
    struct stat seen {};
    // lstat sees a link as a link, where stat would follow it. The mask 022 is the write bits of
    // group and others: 0755 passes, 0775 is refused.
    if (::lstat(path.c_str(), &seen) != 0 || !S_ISDIR(seen.st_mode) || seen.st_uid != ::getuid() ||
        (seen.st_mode & 022) != 0) {
        throw Refusal("The folder " + path + " is not yours alone, so Tolvane does not use it.");
    }
    return path;
}

}  // namespace

std::string home() {
    const char* set = std::getenv("HOME");
    if (set != nullptr && set[0] == '/') return set;
    // Without a usable HOME, the user database decides.
    if (const passwd* user = ::getpwuid(::getuid()); user != nullptr && user->pw_dir != nullptr) return user->pw_dir;
    throw Refusal("Tolvane cannot find your home folder.");
}

std::string engine() {
    // Worked out once for each run, so later changes to the environment do not move it. If making
    // it throws, the next call tries again.
    static const std::string folder = made(files::join(data(), "tolvane/engine"));
    return folder;
}

std::string state() { return files::join(engine(), "state.json"); }
std::string keys() { return made(files::join(engine(), "keys")); }
// Not made here, so that asking for the path does not start a practice company's folder.
std::string practice() { return files::join(engine(), "practice"); }
std::string practiceFiles() { return files::join(data(), "tolvane/practice"); }
std::string registry() { return made(files::join(engine(), "registry")); }
std::string companies() { return made(files::join(engine(), "companies")); }
std::string withdrawals() { return made(files::join(engine(), "withdrawals")); }

std::string sealFolder() { return files::join(home(), "Tolvane Seal"); }
std::string checkFolder() { return files::join(home(), "Tolvane Check"); }

std::string runtime() { return absolute("XDG_RUNTIME_DIR"); }

std::string watchLock() {
    const std::string session = runtime();
    if (session.empty()) return files::join(engine(), "watch.lock");
    // The folder is made first and then checked, because one that was already there keeps its
    // owner and mode.
    return files::join(ours(made(files::join(session, "tolvane"))), "watch.lock");
}
std::string watchLog() { return files::join(engine(), "watch.log"); }
std::string watchSeen() { return files::join(engine(), "watch-seen.json"); }
std::string autostartEntry() { return files::join(config(), "autostart/org.tolvane.Tolvane.Watch.desktop"); }

}  // namespace places
