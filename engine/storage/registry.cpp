/*
 * Remembers what sealed or verified files show, one small JSON file for each description, named by
 * the description's digest. note() writes an entry and find() computes the same digest to look it
 * up, so no index is needed, and both depend on description::shownDigest staying the same. Lookups
 * cover the real registry and the practice one.
 */
#include "storage/registry.h"

#include "base/files.h"
#include "base/output.h"
#include "formats/description.h"
#include "formats/signedtext.h"
#include "storage/places.h"

#include <filesystem>

namespace registry {
namespace {

// Far more than any entry holds.
constexpr std::size_t mostBytes = 1 << 20;

std::vector<std::string> folders() {
    // The order matters: find() returns the first usable entry, so a real one goes before a
    // practice one.
    return {places::registry(), files::join(places::practice(), "registry")};
}

}  // namespace

void note(const std::string& folder, const nlohmann::json& description, const Entry& entry) {
    const std::string path = files::join(folder, description::shownDigest(description) + ".json");
    // The first entry stays: noting the same description again, even under another name, changes
    // nothing.
    if (files::exists(path)) return;
    files::makeFolders(folder, 0700);
    nlohmann::json value = {{"name", entry.name}, {"company", entry.company}, {"department", entry.department},
                            {"time", entry.time}, {"what", entry.what}};
    files::writeAtomically(path, output::text(value) + "\n", 0600);
}

std::optional<Entry> find(const nlohmann::json& description) {
    const std::string name = description::shownDigest(description) + ".json";
    for (const std::string& folder : folders()) {
        std::optional<std::string> bytes;
        try {
            bytes = files::readPlaced(folder, name, mostBytes);
        } catch (const std::exception&) {
            continue;
        }
        if (!bytes) continue;
        nlohmann::json value = nlohmann::json::parse(*bytes, nullptr, false);
        auto sealedName = fields::text(value, "name");
        // An entry that is damaged or has no name is passed over, and the next folder is tried;
        // the other fields may be missing and become empty.
        if (!sealedName) continue;
        return Entry{*sealedName, fields::text(value, "company").value_or(""),
                     fields::text(value, "department").value_or(""), fields::text(value, "time").value_or(""),
                     fields::text(value, "what").value_or("")};
    }
    return std::nullopt;
}

bool empty() {
    // Asked once for each unsealed file; one look at the start of the command is enough.
    static const bool nothing = [] {
        for (const std::string& folder : folders()) {
            std::error_code problem;
            std::filesystem::directory_iterator entries(folder, problem);
            // A folder that cannot be opened, such as a practice registry that was not made,
            // counts as empty.
            if (!problem && entries != std::filesystem::directory_iterator()) return false;
        }
        return true;
    }();
    return nothing;
}

}  // namespace registry
