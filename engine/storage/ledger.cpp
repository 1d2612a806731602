/*
 * Stores one JSON file for each authority, named by the authority's compact fingerprint, and loads
 * it back whole. Ledger::of and Ledger::forShare both go through read(), which accepts a file
 * entirely or not at all, and save() writes every field again. A caller therefore loads a ledger,
 * changes its lists or counter in memory and then saves it; the last save wins.
 */
#include "storage/ledger.h"

#include "base/files.h"
#include "base/output.h"
#include "base/refusal.h"
#include "formats/signedtext.h"
#include "storage/places.h"

#include <algorithm>

namespace {

using nlohmann::json;

// Room for some hundred thousand approvals.
constexpr std::size_t mostBytes = 64 << 20;

std::string nameFor(const crypto::PublicKey& authority) { return crypto::compact(authority) + ".ledger.json"; }

Refusal damaged(const std::string& company) {
    return Refusal("The records of " + company + " on this computer cannot be read. Restore " + places::companies() +
                   " from a backup.");
}

std::optional<Ledger> read(const std::string& bytes) {
    // Text that is not JSON does not throw here: it gives a discarded value, which has no fields
    // and so is refused below.
    const json value = json::parse(bytes, nullptr, false);
    auto authority = fields::key(value, "authority");
    auto company = fields::text(value, "company");
    auto share = fields::text(value, "share");
    auto counter = fields::number(value, "counter");
    if (fields::number(value, "v") != 1 || !authority || !company || !share || !counter ||
        !value.contains("approvals") || !value["approvals"].is_array() || !value.contains("withdrawn") ||
        !value["withdrawn"].is_array()) {
        return std::nullopt;
    }
    Ledger ledger{*authority, *company, *share, {}, {}, *counter};
    for (const auto& entry : value["approvals"]) {
        auto key = fields::key(entry, "key");
        // One bad key refuses the whole ledger. Skipping it would lose that approval, or below
        // that withdrawal, for good at the next save. The descriptive fields may be missing and
        // become empty.
        if (!key) return std::nullopt;
        ledger.approvals.push_back({*key, fields::text(entry, "department").value_or(""),
                                    fields::text(entry, "computer").value_or(""), fields::text(entry, "time").value_or("")});
    }
    for (const auto& entry : value["withdrawn"]) {
        auto key = entry.is_string() ? crypto::fixed<32>(crypto::fromBase64(entry.get<std::string>())) : std::nullopt;
        if (!key) return std::nullopt;
        ledger.withdrawn.push_back(*key);
    }
    return ledger;
}

}  // namespace

Ledger Ledger::of(const crypto::PublicKey& authority, const std::string& company, const std::string& share) {
    std::optional<std::string> bytes;
    try {
        bytes = files::readPlaced(places::companies(), nameFor(authority), mostBytes);
    } catch (const std::exception&) {
        throw damaged(company);
    }
    // Only a missing file means a new ledger, with the counter at 0. One that cannot be read
    // throws instead, so that an empty ledger is never saved over it.
    if (!bytes) return Ledger{authority, company, share, {}, {}, 0};
    auto ledger = read(*bytes);
    // The authority inside must be the one the file is named for. The stored company and share are
    // returned as they are; the arguments serve only a new ledger and the refusal's sentence.
    if (!ledger || ledger->authority != authority) throw damaged(company);
    return *ledger;
}

std::optional<Ledger> Ledger::forShare(const std::string& share) {
    const std::string folder = places::companies();
    std::vector<std::string> names;
    try {
        names = files::namesIn(folder, "");
    } catch (const std::exception&) {
        return std::nullopt;
    }
    for (const std::string& name : names) {
        // The suffix is 12 characters long; the size test comes first so that the subtraction
        // cannot wrap round for shorter names.
        if (name.size() < 12 || name.compare(name.size() - 12, 12, ".ledger.json") != 0) continue;
        std::optional<std::string> bytes;
        try {
            bytes = files::readPlaced(folder, name, mostBytes);
        } catch (const std::exception&) {
            // Unlike Ledger::of, this passes over a file it cannot read, since it may belong to
            // another company.
            continue;
        }
        auto ledger = bytes ? read(*bytes) : std::nullopt;
        // The name must fit the authority inside, so a copy under another name is not taken for
        // the real ledger. The share is compared as exact text.
        if (ledger && ledger->share == share && name == nameFor(ledger->authority)) return ledger;
    }
    return std::nullopt;
}

void Ledger::save() const {
    json given = json::array();
    for (const auto& approval : approvals) {
        given.push_back({{"key", crypto::base64(approval.key)},
                         {"department", approval.department},
                         {"computer", approval.computer},
                         {"time", approval.time}});
    }
    json keys = json::array();
    for (const auto& key : withdrawn) keys.push_back(crypto::base64(key));
    const json value = {{"v", 1},          {"authority", crypto::base64(authority)},
                        {"company", company}, {"share", share},
                        {"approvals", given}, {"withdrawn", keys},
                        {"counter", counter}};
    files::writeAtomically(files::join(places::companies(), nameFor(authority)), output::text(value) + "\n", 0600);
}

const Ledger::Approval* Ledger::approvalFor(const std::string& print) const {
    auto found = std::find_if(approvals.begin(), approvals.end(),
                              [&](const Approval& approval) { return crypto::compact(approval.key) == print; });
    // Points into approvals, so it holds only until that list changes or the ledger goes away.
    return found == approvals.end() ? nullptr : &*found;
}

bool Ledger::isWithdrawn(const crypto::PublicKey& key) const {
    return std::find(withdrawn.begin(), withdrawn.end(), key) != withdrawn.end();
}
