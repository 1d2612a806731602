#pragma once

#include <filesystem>
#include <set>
#include <string>
#include <string_view>

// A fresh directory of a test's own, removed with everything in it when the test ends.
class Scratch final {
public:
    Scratch();
    ~Scratch();
    Scratch(const Scratch&) = delete;
    Scratch& operator=(const Scratch&) = delete;

    const std::filesystem::path& path() const { return path_; }

    // Writes a file of these bytes in the directory and returns its path.
    std::filesystem::path file(std::string_view name, std::string_view bytes) const;

    // The names of everything in the directory, directories and links included.
    std::set<std::string> names() const;

private:
    std::filesystem::path path_;
};

// The whole content of a file, or "" when it cannot be read.
std::string contentOf(const std::filesystem::path& path);
