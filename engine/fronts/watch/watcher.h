#pragma once

#include "base/filelock.h"
#include "fronts/watch/arrival.h"
#include "fronts/watch/inotify.h"
#include "fronts/watch/notifier.h"
#include "fronts/watch/records.h"
#include "fronts/watch/worklist.h"

#include <glib.h>

#include <chrono>
#include <map>
#include <optional>
#include <string>
#include <vector>

// The watcher's main loop: the folders' change notices come in, the files are handled on the
// worklist's threads, and each burst's outcomes are told once the burst is done. Between
// notices it sleeps; it wakes by itself only once a minute, to learn whether this computer
// left its department or lost its approval.
class Watcher final {
public:
    explicit Watcher(FileLock lock);
    Watcher(const Watcher&) = delete;
    Watcher& operator=(const Watcher&) = delete;
    ~Watcher();

    // Until this computer leaves its department, its approval is withdrawn, or the session ends.
    void run();

private:
    struct Folder {
        Place place;
        std::string path;
    };

    // The duty again: ends the watcher, or adds and drops folders as it asks.
    void look();
    void watch(Place place, const std::string& path);
    void scan(const Folder& folder);
    void scanAll();
    void noticed();
    void collect();
    void flush();
    // Tells and keeps the outcomes that wait, whatever else is still being handled.
    void tell();
    void end();

    static gboolean onNotice(gint, GIOCondition, gpointer self);
    static gboolean onResults(gpointer self);
    static gboolean onFlush(gpointer self);
    static gboolean onLook(gpointer self);
    static gboolean onStop(gpointer self);

    FileLock lock_;
    GMainLoop* loop_;
    Inotify inotify_;
    SealedIndex index_;
    Seen seen_;
    Handler handler_;
    Notifier notifier_;
    Worklist<Arrival, std::optional<Outcome>> worklist_;
    std::map<int, Folder> folders_;
    int stateWatch_ = -1;
    int lockWatch_ = -1;
    std::string noSeal_;
    bool downloads_ = false;
    std::vector<Outcome> pending_;
    std::chrono::steady_clock::time_point firstPending_{};
    guint flushTimer_ = 0;
    bool ended_ = false;
};
