/*
 * Gives a test a uniquely named directory under the system's temporary path, and deletes the whole
 * tree on destruction.
 */
#include "scratch.h"

#include <stdlib.h>

#include <fstream>
#include <iterator>
#include <stdexcept>

Scratch::Scratch() {
    // mkdtemp writes the chosen name over the X's, so the string must be writable and holds the
    // real path afterwards.
    std::string pattern = (std::filesystem::temp_directory_path() / "reader-frame-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) {
        throw std::runtime_error("no scratch directory");
    }
    path_ = pattern;
}

Scratch::~Scratch() {
    // With an error code, a failed removal does not throw out of the destructor.
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

std::filesystem::path Scratch::file(std::string_view name, std::string_view bytes) const {
    const std::filesystem::path made = path_ / name;
    // The temporary stream closes at the end of this statement, before the caller gets the path.
    std::ofstream(made, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return made;
}

std::set<std::string> Scratch::names() const {
    std::set<std::string> found;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(path_)) {
        found.insert(std::filesystem::relative(entry.path(), path_).string());
    }
    return found;
}

std::string contentOf(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}
