#include "fronts/watch/watch.h"

#include "base/crypto.h"
#include "base/filelock.h"
#include "fronts/watch/watcher.h"
#include "operations/watching.h"
#include "storage/places.h"

#include <csignal>
#include <iostream>

namespace watch {

int run(const std::vector<std::string>& words) {
    try {
        if (!words.empty()) {
            std::cerr << "corvellseal watch takes no options.\n";
            return 2;
        }
        crypto::start();
        // A file's read lease, taken for a moment to learn whether it is still being written, is
        // broken with this signal when a writer opens it meanwhile; the writer is let through.
        std::signal(SIGIO, SIG_IGN);
        auto lock = FileLock::take(places::watchLock());
        if (!lock) {
            std::cerr << "The Tolvane folders are watched already.\n";
            return 0;
        }
        if (!watching::duty().watch) {
            watching::autostart(false);
            std::cerr << "This computer has not joined a department, so there are no Tolvane folders to watch.\n";
            return 1;
        }
        Watcher(std::move(*lock)).run();
        return 0;
    } catch (const std::exception& e) {
        std::cerr << "The Tolvane folders cannot be watched: " << e.what() << "\n";
        return 1;
    }
}

}  // namespace watch
