#include "operations/watching.h"

#include "base/detached.h"
#include "base/filelock.h"
#include "base/files.h"
#include "base/words.h"
#include "operations/identities.h"
#include "storage/keystore.h"
#include "storage/places.h"
#include "storage/setup.h"
#include "storage/withdrawals.h"

#include <csignal>
#include <limits.h>
#include <unistd.h>

namespace watching {
namespace {

// A path as one argument of a desktop entry's Exec key: quoted, with the characters that the
// quotes do not cover escaped, and the backslashes of that escaping escaped again for the file.
std::string execArgument(const std::string& path) {
    std::string quoted = "\"";
    for (char c : path) {
        if (c == '"' || c == '`' || c == '$') {
            quoted += "\\\\";
            quoted += c;
        } else if (c == '\\') {
            quoted += "\\\\\\\\";
        } else if (c == '%') {
            quoted += "%%";
        } else {
            quoted += c;
        }
    }
    return quoted + "\"";
}

std::string entry(const std::string& engine) {
    return "[Desktop Entry]\n"
           "Type=Application\n"
           "Name=Tolvane folders\n"
           "Comment=Seals what you put in Tolvane Seal and checks what arrives in Tolvane Check\n"
           "Exec=" + execArgument(engine) + " watch\n"
           "Icon=org.tolvane.Tolvane\n"
           "Terminal=false\n"
           "NoDisplay=true\n"
           "X-GNOME-Autostart-enabled=true\n";
}

// The entry is already as it would be written; anything else there is written over.
bool holds(const std::string& path, const std::string& text) {
    try {
        return files::readPlaced(files::folderOf(path), files::nameOf(path), text.size()) == text;
    } catch (const std::exception&) {
        return false;
    }
}

void stopRunning() {
    if (auto pid = FileLock::holder(places::watchLock())) ::kill(*pid, SIGTERM);
}

}  // namespace

Duty duty() {
    Duty duty;
    auto setup = Setup::load();
    if (!setup) return duty;
    const Withdrawals withdrawals = Withdrawals::learn(setup->authority, setup->share);
    if (setup->key && setup->certificate && withdrawals.withdrawn(*setup->key)) return duty;
    duty.watch = true;
    duty.downloads = setup->downloads;
    duty.autostart = setup->autostart;
    if (!setup->key) {
        duty.noSeal = "This " + words::machine + " checks files, but it cannot seal.";
    } else if (!setup->certificate) {
        duty.noSeal = "This " + words::machine + " cannot seal until your IT department approves it.";
    } else if (!keystore::find(places::keys(), *setup->key)) {
        duty.noSeal = "This " + words::machine +
                      "'s department key is missing, so it cannot seal. It still checks files. Ask your IT department "
                      "to set it up again.";
    } else if (withdrawals.trouble() != Withdrawals::Trouble::none) {
        // The folders go on: nothing is sealed until the doubt is cleared, and checks say why.
        duty.noSeal = doubt(withdrawals.trouble()) +
                      (withdrawals.trouble() == Withdrawals::Trouble::unkept ? ", so" : ", and") +
                      " this " + words::machine + " does not seal until your IT department looks into it.";
    }
    return duty;
}

std::string program() {
    char path[PATH_MAX];
    const ssize_t n = ::readlink("/proc/self/exe", path, sizeof path - 1);
    return n > 0 ? std::string(path, static_cast<std::size_t>(n)) : "";
}

void autostart(bool wanted) {
    const std::string path = places::autostartEntry();
    if (!wanted) {
        files::remove(path);
        return;
    }
    const std::string engine = program();
    // A path that no desktop entry can hold is not written at all.
    if (engine.empty() || engine.find_first_of("\n\r") != std::string::npos) return;
    const std::string text = entry(engine);
    if (holds(path, text)) return;
    files::makeFolders(files::folderOf(path), 0700);
    files::writeAtomically(path, text, 0644);
}

void keepUp() {
    try {
        const Duty now = duty();
        autostart(now.watch && now.autostart);
        if (!now.watch) {
            stopRunning();
            return;
        }
        // Outside a desktop session there is nobody to tell what the folders did.
        if (places::runtime().empty()) return;
        if (!FileLock::holder(places::watchLock())) startDetached({program(), "watch"});
    } catch (const std::exception&) {
        // The window's answer stands; the next state it asks for tries again.
    }
}

}  // namespace watching
