#include "fronts/watch/records.h"

#include "base/files.h"

#include <nlohmann/json.hpp>

namespace {

// Far more than the record of every file the folders hold; a larger one is not ours.
constexpr std::size_t mostSeenBytes = 64 << 20;

}  // namespace

void SealedIndex::add(const std::string& name, const std::string& digest) {
    std::lock_guard lock(mutex_);
    keys_.insert(name + '\n' + digest);
}

bool SealedIndex::has(const std::string& name, const std::string& digest) const {
    std::lock_guard lock(mutex_);
    return keys_.count(name + '\n' + digest) > 0;
}

std::string Seen::fingerprint(const struct stat& file) {
    return std::to_string(file.st_dev) + ':' + std::to_string(file.st_ino) + ':' + std::to_string(file.st_size) +
           ':' + std::to_string(file.st_mtim.tv_sec) + '.' + std::to_string(file.st_mtim.tv_nsec);
}

void Seen::load(const std::string& path) {
    std::optional<std::string> bytes;
    try {
        bytes = files::readPlaced(files::folderOf(path), files::nameOf(path), mostSeenBytes);
    } catch (const std::exception&) {
        return;
    }
    if (!bytes) return;
    // A record that cannot be read only means telling some files again.
    const nlohmann::json value = nlohmann::json::parse(*bytes, nullptr, false);
    if (!value.is_object()) return;
    std::lock_guard lock(mutex_);
    for (const auto& [file, print] : value.items()) {
        if (print.is_string()) files_[file] = print.get<std::string>();
    }
}

bool Seen::matches(const std::string& file, const std::string& fingerprint) const {
    std::lock_guard lock(mutex_);
    auto found = files_.find(file);
    return found != files_.end() && found->second == fingerprint;
}

void Seen::note(const std::string& file, const std::string& fingerprint) {
    std::lock_guard lock(mutex_);
    files_[file] = fingerprint;
    changed_ = true;
}

void Seen::prune(const std::string& folder, const std::set<std::string>& present) {
    std::lock_guard lock(mutex_);
    for (auto it = files_.begin(); it != files_.end();) {
        if (files::folderOf(it->first) == folder && present.count(files::nameOf(it->first)) == 0) {
            it = files_.erase(it);
            changed_ = true;
        } else {
            ++it;
        }
    }
}

void Seen::save(const std::string& path) {
    nlohmann::json value = nlohmann::json::object();
    {
        std::lock_guard lock(mutex_);
        if (!changed_) return;
        for (const auto& [file, print] : files_) value[file] = print;
        changed_ = false;
    }
    try {
        files::writeAtomically(path, value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) + "\n",
                               0600);
    } catch (const std::exception&) {
        // Only means telling some files again at the next start.
    }
}
