#pragma once

#include "fronts/watch/records.h"
#include "operations/checking.h"
#include "operations/identities.h"
#include "operations/sealing.h"

#include <chrono>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

// The folders the watcher looks after.
enum class Place { seal, check, downloads };

struct Arrival {
    Place place = Place::seal;
    std::string path;
};

// What became of a file that arrived, as the user is told it.
struct Outcome {
    Place place = Place::seal;
    std::string file;
    std::string name;
    std::string label;
    std::string reason;
    std::string open;  // what "Open in Tolvane" opens: the sealed copy, or the file itself
    bool good = false;  // sealed, or verified
    // Kept once told, so that the next start does not tell it again; empty for an outcome that
    // is to be told again (a seal that has to wait for the approval).
    std::string fingerprint;
    bool cannotSeal = false;  // the seal was refused for want of a department key
};

// What happens to each arriving file, the same on every thread: a file in the seal folder is
// sealed unless it carries a seal or has a sealed copy already; a file in the check folder is
// checked; a file in the download folder is checked only when it carries a seal. Links and
// anything but ordinary files are left alone, and so is a file whose outcome was told already.
class Handler final {
public:
    Handler(SealedIndex& index, Seen& seen) : index_(index), seen_(seen) {}

    // Nothing when there is nothing to tell.
    std::optional<Outcome> handle(const Arrival& arrival);

    // Learns the sealed copies among the files of the seal folder; gives true when `path` is
    // one, or not an ordinary file, so it needs no handling.
    bool learn(const std::string& path);

    // Why this computer cannot seal, from the watcher's latest look at its setup; and that the
    // department's key, approval and company are to be read again before the next file.
    void refresh(const std::string& noSeal);

private:
    std::optional<Outcome> seal(const std::string& path);
    std::optional<Outcome> check(const Arrival& arrival);
    bool copied(const std::string& path, const std::string& digest);

    struct Sealing {
        std::optional<Sealer> sealer;
        std::string madeFor;
    };
    Sealing sealing();
    std::shared_ptr<const checking::Trust> trust();

    SealedIndex& index_;
    Seen& seen_;
    std::mutex mutex_;
    std::string noSeal_;
    std::optional<Sealing> sealing_;
    std::shared_ptr<const checking::Trust> trust_;
    std::chrono::steady_clock::time_point read_{};
};
