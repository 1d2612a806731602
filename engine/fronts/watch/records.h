#pragma once

#include <sys/stat.h>

#include <map>
#include <mutex>
#include <set>
#include <string>

// The originals in the seal folder that have a sealed copy, by name and digest, learnt from the
// copies' own seals. The folder itself is the record: a copy that exists was made, whatever
// happened to the watcher after it, so no original is ever sealed twice.
class SealedIndex final {
public:
    void add(const std::string& name, const std::string& digest);
    bool has(const std::string& name, const std::string& digest) const;

private:
    mutable std::mutex mutex_;
    std::set<std::string> keys_;
};

// The files whose outcome the user was told, each with what it was then (device, inode, size
// and time of change), so that the next start tells only what is new or changed. Kept in the
// state folder.
class Seen final {
public:
    static std::string fingerprint(const struct stat& file);

    void load(const std::string& path);
    bool matches(const std::string& file, const std::string& fingerprint) const;
    void note(const std::string& file, const std::string& fingerprint);
    // Forgets the files of `folder` that are not in it any more.
    void prune(const std::string& folder, const std::set<std::string>& present);
    // Writes the record whole when it changed since the last save.
    void save(const std::string& path);

private:
    mutable std::mutex mutex_;
    std::map<std::string, std::string> files_;
    bool changed_ = false;
};
