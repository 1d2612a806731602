#include "fronts/watch/records.h"

#include "base/files.h"
#include "base/output.h"

#include <glib.h>
#include <nlohmann/json.hpp>

#include <cstdio>
#include <optional>

namespace {

// Far more than the record of every file the folders hold; a larger one is not ours.
constexpr std::size_t mostSeenBytes = 64 << 20;

// A name as a seal holds it: the seal's text is UTF-8, so a byte of the name that is not has
// been replaced there, and the name is known by that same form here.
std::string asSealed(const std::string& name) {
    if (g_utf8_validate(name.data(), static_cast<gssize>(name.size()), nullptr)) return name;
    return nlohmann::json::parse(output::text(name)).get<std::string>();
}

// The record is JSON, whose texts are UTF-8; a path that is not is kept as "%" and each of its
// bytes in hex, so that it is read back as the very same path. A path always starts with "/".
std::string recorded(const std::string& path) {
    if (g_utf8_validate(path.data(), static_cast<gssize>(path.size()), nullptr)) return path;
    std::string kept = "%";
    for (const char c : path) {
        char pair[3];
        std::snprintf(pair, sizeof pair, "%02x", static_cast<unsigned char>(c));
        kept += pair;
    }
    return kept;
}

std::optional<std::string> fromRecord(const std::string& kept) {
    if (kept.empty() || kept[0] != '%') return kept;
    if (kept.size() % 2 != 1) return std::nullopt;
    std::string path;
    for (std::size_t at = 1; at < kept.size(); at += 2) {
        const int high = g_ascii_xdigit_value(kept[at]), low = g_ascii_xdigit_value(kept[at + 1]);
        if (high < 0 || low < 0) return std::nullopt;
        path += static_cast<char>(high * 16 + low);
    }
    return path;
}

}  // namespace

void SealedIndex::add(const std::string& name, const std::string& digest) {
    std::lock_guard lock(mutex_);
    keys_.insert(asSealed(name) + '\n' + digest);
}

bool SealedIndex::has(const std::string& name, const std::string& digest) const {
    std::lock_guard lock(mutex_);
    return keys_.count(asSealed(name) + '\n' + digest) > 0;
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
        auto path = fromRecord(file);
        if (path && print.is_string()) files_[*path] = print.get<std::string>();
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
        for (const auto& [file, print] : files_) value[recorded(file)] = print;
        changed_ = false;
    }
    try {
        files::writeAtomically(path, value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) + "\n",
                               0600);
    } catch (const std::exception&) {
        // Only means telling some files again at the next start.
    }
}
