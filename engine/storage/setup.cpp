/*
 * Reads and writes the JSON record of how this computer belongs to a company. Loading has three
 * outcomes: no file gives nothing, a sound file gives a filled Setup, and a damaged one throws a
 * single refusal, so damage is not mistaken for a computer that was never set up. Saving writes
 * the same field names back under version 1, the one version that loading accepts.
 */
#include "storage/setup.h"

#include "base/files.h"
#include "base/refusal.h"
#include "storage/places.h"

namespace {
// Far more than any setup holds.
constexpr std::size_t mostBytes = 1 << 20;

Refusal damaged() {
    return Refusal("The settings of Tolvane on this computer cannot be read. Ask your IT department to set it up "
                   "again, or remove " + places::state() + ".");
}
}  // namespace

std::optional<Setup> Setup::load() {
    std::optional<std::string> bytes;
    try {
        bytes = files::readPlaced(places::engine(), files::nameOf(places::state()), mostBytes);
    } catch (const std::exception&) {
        throw damaged();
    }
    if (!bytes) return std::nullopt;
    nlohmann::json value = nlohmann::json::parse(*bytes, nullptr, false);
    auto company = fields::text(value, "company");
    auto authority = fields::key(value, "authority");
    auto share = fields::text(value, "share");
    auto department = fields::text(value, "department");
    // A missing or different version refuses just as a missing field does, so a record in another
    // layout is never half used.
    if (fields::number(value, "v") != 1 || !company || !authority || !share || !department) throw damaged();

    Setup setup;
    setup.company = *company;
    setup.authority = *authority;
    setup.share = *share;
    setup.department = *department;
    setup.downloads = fields::flag(value, "downloads").value_or(false);
    setup.autostart = fields::flag(value, "autostart").value_or(false);
    setup.key = fields::key(value, "key");
    // An absent certificate is normal, since the approval may not have arrived yet. One that is
    // present but unreadable refuses the whole setup instead of passing for a computer still
    // waiting.
    if (value.contains("certificate")) {
        setup.certificate = Certificate::read(value["certificate"]);
        if (!setup.certificate) throw damaged();
    }
    setup.madeBy = fields::text(value, "madeBy").value_or("");
    setup.madeFor = fields::text(value, "madeFor").value_or("");
    return setup;
}

void Setup::save() const {
    nlohmann::json value = {{"v", 1},
                            {"company", company},
                            {"authority", crypto::base64(authority)},
                            {"share", share},
                            {"department", department},
                            {"downloads", downloads},
                            {"autostart", autostart},
                            {"madeBy", madeBy},
                            {"madeFor", madeFor}};
    // Key and certificate are left out rather than written as null, because load takes a present
    // "certificate" for one that must be readable.
    if (key) value["key"] = crypto::base64(*key);
    if (certificate) value["certificate"] = certificate->toJson();
    files::writeAtomically(places::state(), value.dump(2) + "\n", 0600);
}
