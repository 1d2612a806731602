#include "storage/places.h"

#include "base/files.h"
#include "base/refusal.h"

#include <cstdlib>
#include <pwd.h>
#include <unistd.h>

namespace places {
namespace {

std::string data() {
    const char* xdg = std::getenv("XDG_DATA_HOME");
    // The XDG rule: a relative value is to be ignored.
    if (xdg != nullptr && xdg[0] == '/') return xdg;
    return files::join(home(), ".local/share");
}

std::string made(const std::string& path) {
    try {
        files::makeFolders(path, 0700);
    } catch (const std::exception&) {
        throw Refusal("Tolvane cannot keep its settings on this computer, because the folder " + path +
                      " cannot be made.");
    }
    return path;
}

}  // namespace

std::string home() {
    const char* set = std::getenv("HOME");
    if (set != nullptr && set[0] == '/') return set;
    if (const passwd* user = ::getpwuid(::getuid()); user != nullptr && user->pw_dir != nullptr) return user->pw_dir;
    throw Refusal("Tolvane cannot find your home folder.");
}

std::string engine() {
    static const std::string folder = made(files::join(data(), "tolvane/engine"));
    return folder;
}

std::string state() { return files::join(engine(), "state.json"); }
std::string keys() { return made(files::join(engine(), "keys")); }
std::string practice() { return files::join(engine(), "practice"); }
std::string practiceFiles() { return files::join(data(), "tolvane/practice"); }
std::string registry() { return made(files::join(engine(), "registry")); }
std::string companies() { return made(files::join(engine(), "companies")); }
std::string withdrawals() { return made(files::join(engine(), "withdrawals")); }

std::string sealFolder() { return files::join(home(), "Tolvane Seal"); }
std::string checkFolder() { return files::join(home(), "Tolvane Check"); }

}  // namespace places
