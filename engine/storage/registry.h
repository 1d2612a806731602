#pragma once

#include <nlohmann/json.hpp>

#include <optional>
#include <string>

// What this Mac sealed or verified, filed by what those files show, so that a copy that lost its
// seal can still be recognised as showing the same pages as a sealed file.
namespace registry {

struct Entry {
    std::string name;        // the sealed file's name
    std::string company;
    std::string department;
    std::string time;
    std::string what;
};

// Files an entry for a description, in `folder` (this Mac's registry or the practice's).
void note(const std::string& folder, const nlohmann::json& description, const Entry& entry);
// An entry in either registry for a file that shows the same.
std::optional<Entry> find(const nlohmann::json& description);
// Whether any registry holds anything, so that a check reads unsealed files only when useful.
bool empty();

}  // namespace registry
