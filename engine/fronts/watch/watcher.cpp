#include "fronts/watch/watcher.h"

#include "base/files.h"
#include "operations/desk.h"
#include "operations/watching.h"
#include "storage/places.h"

#include <glib-unix.h>

#include <algorithm>
#include <csignal>
#include <atomic>
#include <dirent.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <thread>

namespace {

// A burst is told once nothing has arrived for this long, or once its first outcome has waited
// this long, so that a long stream of arrivals is still told as it goes.
constexpr guint settle = 400;  // milliseconds
constexpr std::chrono::seconds longest(30);
constexpr guint lookEvery = 60;  // seconds

std::atomic<bool> resultsPosted{false};

std::size_t workers() { return std::clamp<std::size_t>(std::thread::hardware_concurrency(), 2, 4); }

std::string downloadFolder() {
    const std::string home = places::home();
    gchar* out = nullptr;
    gint status = 0;
    gchar* argv[] = {const_cast<gchar*>("xdg-user-dir"), const_cast<gchar*>("DOWNLOAD"), nullptr};
    std::string folder;
    if (g_spawn_sync(nullptr, argv, nullptr, GSpawnFlags(G_SPAWN_SEARCH_PATH | G_SPAWN_STDERR_TO_DEV_NULL), nullptr,
                     nullptr, &out, nullptr, &status, nullptr) &&
        g_spawn_check_wait_status(status, nullptr) && out != nullptr) {
        folder = out;
        folder = folder.substr(0, folder.find('\n'));
        while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
    }
    g_free(out);
    // Without a download folder of its own, the tool names the home folder, which is not one.
    if (folder.empty() || folder[0] != '/' || folder == home) folder = files::join(home, "Downloads");
    // The user's own setting may name a link to the folder; the folder is what is watched.
    if (char* real = ::realpath(folder.c_str(), nullptr)) {
        folder = real;
        std::free(real);
    }
    return folder;
}

// The ordinary files in a folder, oldest first, as they would have arrived.
std::vector<std::string> filesIn(const std::string& folder) {
    std::vector<std::pair<struct timespec, std::string>> found;
    if (DIR* open = ::opendir(folder.c_str())) {
        while (const dirent* entry = ::readdir(open)) {
            if (entry->d_name[0] == '.') continue;
            const std::string path = files::join(folder, entry->d_name);
            struct stat seen {};
            if (::lstat(path.c_str(), &seen) == 0 && S_ISREG(seen.st_mode)) found.push_back({seen.st_mtim, path});
        }
        ::closedir(open);
    }
    std::sort(found.begin(), found.end(), [](const auto& a, const auto& b) {
        if (a.first.tv_sec != b.first.tv_sec) return a.first.tv_sec < b.first.tv_sec;
        if (a.first.tv_nsec != b.first.tv_nsec) return a.first.tv_nsec < b.first.tv_nsec;
        return a.second < b.second;
    });
    std::vector<std::string> paths;
    for (auto& [time, path] : found) paths.push_back(std::move(path));
    return paths;
}

}  // namespace

Watcher::Watcher(FileLock lock)
    : lock_(std::move(lock)),
      loop_(g_main_loop_new(nullptr, FALSE)),
      handler_(index_, seen_),
      notifier_([this] { end(); }),
      worklist_(
          workers(), [this](const Arrival& arrival) { return handler_.handle(arrival); },
          [this] {
              if (!resultsPosted.exchange(true)) g_idle_add(onResults, this);
          }) {
    seen_.load(places::watchSeen());
    g_unix_fd_add(inotify_.fd(), G_IO_IN, onNotice, this);
    g_timeout_add_seconds(lookEvery, onLook, this);
    // Asked to stop (the engine does when this computer leaves, the session does at sign-out):
    // what is being sealed now is finished and told first.
    for (int signal : {SIGTERM, SIGINT, SIGHUP}) g_unix_signal_add(signal, onStop, this);
    // Leaving or joining again rewrites the setup; the watcher looks again at once.
    stateWatch_ = inotify_.path(places::engine(), IN_CLOSE_WRITE | IN_MOVED_TO | IN_MOVED_FROM | IN_DELETE |
                                                      IN_ONLYDIR);
    // Signing out of the last session removes the runtime folder, and the lock in it.
    lockWatch_ = inotify_.path(places::watchLock(), IN_ATTRIB | IN_DELETE_SELF | IN_MOVE_SELF);
}

Watcher::~Watcher() { g_main_loop_unref(loop_); }

void Watcher::run() {
    look();
    if (!ended_) g_main_loop_run(loop_);
}

void Watcher::end() {
    if (ended_) return;
    ended_ = true;
    // What is being handled now is told, so that no sealed copy goes untold; what still waits is
    // found again by the next start.
    for (auto& result : worklist_.finish()) {
        if (result) pending_.push_back(std::move(*result));
    }
    tell();
    notifier_.send();
    g_main_loop_quit(loop_);
}

void Watcher::look() {
    watching::Duty duty;
    try {
        duty = watching::duty();
        // Taking in an approval that arrived is what the desk does when it is asked for.
        if (duty.watch && !duty.noSeal.empty()) {
            desk::now();
            duty = watching::duty();
        }
    } catch (const std::exception&) {
        // A setup that cannot be read for now is looked at again at the next turn.
        return;
    }
    if (!duty.watch) {
        try {
            watching::autostart(false);
        } catch (const std::exception&) {
        }
        folders_.clear();
        end();
        return;
    }
    const bool couldSeal = noSeal_.empty();
    const bool first = folders_.empty();
    noSeal_ = duty.noSeal;
    handler_.refresh(noSeal_);
    if (downloads_ && !duty.downloads) {
        for (auto it = folders_.begin(); it != folders_.end();) {
            if (it->second.place == Place::downloads) {
                inotify_.forget(it->first);
                it = folders_.erase(it);
            } else {
                ++it;
            }
        }
    }
    downloads_ = duty.downloads;
    watch(Place::seal, places::sealFolder());
    watch(Place::check, places::checkFolder());
    if (downloads_) watch(Place::downloads, downloadFolder());
    // Files that waited for the approval are sealed once it has come.
    if (!first && !couldSeal && noSeal_.empty()) {
        for (const auto& [id, folder] : folders_) {
            if (folder.place == Place::seal) scan(folder);
        }
    }
}

void Watcher::watch(Place place, const std::string& path) {
    for (const auto& [id, folder] : folders_) {
        if (folder.place == place && folder.path == path) return;
    }
    struct stat seen {};
    if (place != Place::downloads && ::lstat(path.c_str(), &seen) != 0 && errno == ENOENT) {
        try {
            files::makeFolders(path, 0755);
        } catch (const std::exception&) {
        }
    }
    const int id = inotify_.folder(path);
    if (id < 0) return;
    folders_[id] = {place, path};
    scan(folders_[id]);
}

void Watcher::scan(const Folder& folder) {
    const std::vector<std::string> paths = filesIn(folder.path);
    std::set<std::string> names;
    for (const std::string& path : paths) names.insert(files::nameOf(path));
    seen_.prune(folder.path, names);
    if (folder.place == Place::seal) {
        files::sweep(folder.path);
        // Every sealed copy first, so that no original whose copy is there is sealed again.
        std::vector<std::string> originals;
        for (const std::string& path : paths) {
            if (!handler_.learn(path)) originals.push_back(path);
        }
        for (const std::string& path : originals) worklist_.push(path, {folder.place, path});
        return;
    }
    for (const std::string& path : paths) worklist_.push(path, {folder.place, path});
}

void Watcher::scanAll() {
    for (const auto& [id, folder] : folders_) scan(folder);
}

void Watcher::noticed() {
    bool lookAgain = false, overflow = false;
    for (const Inotify::Event& event : inotify_.take()) {
        if (event.mask & IN_Q_OVERFLOW) {
            overflow = true;
        } else if (event.watch == lockWatch_) {
            struct stat lock {};
            if (::fstat(lock_.fd(), &lock) != 0 || lock.st_nlink == 0) end();
        } else if (event.watch == stateWatch_) {
            lookAgain = lookAgain || event.name == files::nameOf(places::state());
        } else if (auto found = folders_.find(event.watch); found != folders_.end()) {
            if (event.mask & (IN_DELETE_SELF | IN_MOVE_SELF | IN_IGNORED)) {
                // Gone or moved: watched again, and read whole, once it is back where it belongs.
                inotify_.forget(found->first);
                folders_.erase(found);
                lookAgain = true;
            } else if (!event.name.empty() && event.name[0] != '.') {
                const std::string path = files::join(found->second.path, event.name);
                worklist_.push(path, {found->second.place, path});
            }
        }
    }
    if (lookAgain) look();
    if (overflow) scanAll();
}

void Watcher::collect() {
    resultsPosted.store(false);
    for (auto& result : worklist_.take()) {
        if (!result) continue;
        if (pending_.empty()) firstPending_ = std::chrono::steady_clock::now();
        pending_.push_back(std::move(*result));
    }
    if (pending_.empty()) return;
    if (!worklist_.idle() && std::chrono::steady_clock::now() - firstPending_ < longest) return;
    if (flushTimer_ != 0) g_source_remove(flushTimer_);
    flushTimer_ = g_timeout_add(settle, onFlush, this);
}

void Watcher::flush() {
    flushTimer_ = 0;
    if (pending_.empty()) return;
    if (!worklist_.idle() && std::chrono::steady_clock::now() - firstPending_ < longest) return;
    tell();
}

void Watcher::tell() {
    if (pending_.empty()) return;
    std::vector<Outcome> told = std::move(pending_);
    pending_.clear();
    bool refused = false;
    for (const Outcome& outcome : told) {
        if (!outcome.fingerprint.empty()) seen_.note(outcome.file, outcome.fingerprint);
        refused = refused || outcome.cannotSeal;
    }
    seen_.save(places::watchSeen());
    keepInLog(places::watchLog(), told);
    for (const Notice& notice : notices(told)) notifier_.tell(notice);
    // A seal refused for want of a key may mean the approval was withdrawn.
    if (refused && !ended_) look();
}

gboolean Watcher::onNotice(gint, GIOCondition, gpointer self) {
    static_cast<Watcher*>(self)->noticed();
    return G_SOURCE_CONTINUE;
}

gboolean Watcher::onResults(gpointer self) {
    static_cast<Watcher*>(self)->collect();
    return G_SOURCE_REMOVE;
}

gboolean Watcher::onFlush(gpointer self) {
    static_cast<Watcher*>(self)->flush();
    return G_SOURCE_REMOVE;
}

gboolean Watcher::onStop(gpointer self) {
    static_cast<Watcher*>(self)->end();
    return G_SOURCE_CONTINUE;
}

gboolean Watcher::onLook(gpointer self) {
    static_cast<Watcher*>(self)->look();
    return G_SOURCE_CONTINUE;
}
