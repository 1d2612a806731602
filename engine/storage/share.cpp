/*
 * Keeps a company's shared folder as JSON files below a subfolder, and treats what it reads there
 * as written by anyone. Reads have a size limit and turn failures into nothing or into a state;
 * writes first go through madePlace, which throws when the share is away, and then replace a whole
 * file. Requests and approvals are filed under the compact form of their key, so writing again for
 * a key replaces its file. Signatures are tested here for requests and single withdrawals, while
 * the company record, approvals and the withdrawal list are handed on as read.
 */
#include "storage/share.h"

#include "base/files.h"

#include <algorithm>
#include <cerrno>
#include <system_error>

namespace {

// Far more than any signed text in the folder holds.
constexpr std::size_t mostBytes = 1 << 20;
// Room for some hundred thousand withdrawn keys.
constexpr std::size_t mostListBytes = 16 << 20;

// The path stays relative to the share, so that the placed reads can be given the share and the
// rest of the path separately. An empty kind means the company's folder itself.
std::string within(const char* kind) { return files::join("Tolvane", kind); }

// The same rule names files when writing and proves them when reading: requests() and
// withdrawnOneByOne() accept a file only if its name equals this for the key inside.
std::string nameFor(const crypto::PublicKey& key) { return crypto::compact(key) + ".json"; }

}  // namespace

Share::Share(std::string folder) : folder_(std::move(folder)) {}

std::string Share::place(const char* kind) const { return files::join(folder_, within(kind)); }

std::string Share::madePlace(const char* kind) const {
    // The folder itself is never made here: when it is away, nothing is written in its place.
    if (!files::isFolder(folder_)) throw std::system_error(ENOENT, std::generic_category(), folder_);
    const std::string folder = place(kind);
    // Others must be able to open the folder and read in it, hence 0755. The link test comes after
    // this step because only then is there a folder to test.
    files::makeFolders(folder, 0755);
    // Anyone who may write in the folder could have put a link here, to have files written elsewhere.
    if (!files::folderPlaced(folder_, within(kind))) {
        throw std::system_error(ELOOP, std::generic_category(), folder);
    }
    return folder;
}

std::string Share::fileFor(const char* kind, const crypto::PublicKey& key) const {
    return files::join(place(kind), nameFor(key));
}

// Too large, unreadable, absent and not JSON all come out as nothing, so one bad file cannot stop
// a caller that goes through many. Callers that need the reason must look for themselves, as
// withdrawals() does.
std::optional<nlohmann::json> Share::readJson(const std::string& relative) const {
    std::optional<std::string> bytes;
    try {
        bytes = files::readPlaced(folder_, relative, mostBytes);
    } catch (const std::exception&) {
        return std::nullopt;
    }
    if (!bytes) return std::nullopt;
    nlohmann::json value = nlohmann::json::parse(*bytes, nullptr, false);
    if (value.is_discarded()) return std::nullopt;
    return value;
}

std::optional<Share::Company> Share::company() const {
    auto value = readJson(within("company.json"));
    if (!value) return std::nullopt;
    auto name = fields::text(*value, "name");
    auto authority = fields::key(*value, "authority");
    if (!name || !authority) return std::nullopt;
    return Company{*name, *authority};
}

void Share::create(const Company& company) const {
    // The subfolders come first and company.json last, so company() begins to answer only once
    // both folders are there, even if this is interrupted halfway.
    for (const char* kind : {"requests", "approvals"}) madePlace(kind);
    nlohmann::json value = {{"v", 1}, {"name", company.name}, {"authority", crypto::base64(company.authority)}};
    files::writeAtomically(files::join(madePlace(""), "company.json"), value.dump(2) + "\n", 0644);
}

void Share::leave(const Signed& request, const crypto::PublicKey& key) const {
    files::writeAtomically(files::join(madePlace("requests"), nameFor(key)), request.toJson().dump() + "\n", 0644);
}

std::vector<Share::Request> Share::requests() const {
    std::vector<Request> found;
    std::vector<std::string> names;
    try {
        names = files::namesIn(folder_, within("requests"));
    } catch (const std::exception&) {
        return found;
    }
    for (const std::string& name : names) {
        // The length is tested first because size() - 5 is unsigned and would wrap round for a
        // shorter name such as "a.js".
        if (name.size() < 5 || name.compare(name.size() - 5, 5, ".json") != 0) continue;
        auto value = readJson(files::join(within("requests"), name));
        auto request = value ? Signed::fromJson(*value) : std::nullopt;
        if (!request) continue;
        nlohmann::json body = request->body();
        auto key = fields::key(body, "key");
        // A request counts only under the name of the key that signed it, so one key asks once.
        if (!key || name != nameFor(*key) || !request->by(contexts::request, *key)) continue;
        found.push_back({fields::text(body, "department").value_or(""), fields::text(body, "computer").value_or(""),
                         fields::text(body, "user").value_or(""), fields::text(body, "time").value_or(""), *key});
    }
    // Times are compared as text, which equals time order while they share one fixed form such as
    // 2025-03-14T10:05:00Z. A request without a time carries "" and comes first.
    std::sort(found.begin(), found.end(), [](const Request& a, const Request& b) { return a.time < b.time; });
    return found;
}

void Share::forget(const crypto::PublicKey& key) const { files::remove(fileFor("requests", key)); }

void Share::approve(const Certificate& certificate) const {
    files::writeAtomically(files::join(madePlace("approvals"), nameFor(certificate.key)), certificate.toJson().dump() + "\n", 0644);
}

std::optional<nlohmann::json> Share::approvalFor(const crypto::PublicKey& key) const {
    return readJson(files::join(within("approvals"), nameFor(key)));
}

std::optional<nlohmann::json> Share::approvalFor(const std::string& print) const {
    return readJson(files::join(within("approvals"), print + ".json"));
}

// Looks only at whether something stands there, so that a caller can tell an approval that cannot
// be read from one that was never given; approvalFor answers nothing for both.
bool Share::approvalPlaced(const std::string& print) const {
    return files::exists(files::join(place("approvals"), print + ".json"));
}

// Keeps apart why there is no list, since takeList in withdrawals.cpp treats each state
// differently. The state starts as unreachable, so the early returns that leave it alone report a
// share that is away.
Share::Listing Share::withdrawals() const {
    Listing listing;
    switch (files::entryIn(folder_, "Tolvane")) {
        case files::Entry::away:
            return listing;
        case files::Entry::missing: {
            // An empty folder is a share that is not mounted; one that holds other things had
            // the company's folder taken out of it.
            std::vector<std::string> names;
            try {
                names = files::namesIn(folder_, "");
            } catch (const std::exception&) {
                return listing;
            }
            if (!names.empty()) listing.state = Listing::State::missing;
            return listing;
        }
        case files::Entry::other:
            // A link, a file or a folder that may not be read stands in place of the company's folder.
            listing.state = Listing::State::unreadable;
            return listing;
        case files::Entry::folder:
            break;
    }
    std::optional<std::string> bytes;
    try {
        bytes = files::readPlaced(folder_, within("withdrawals.json"), mostListBytes);
    } catch (const std::exception&) {
        listing.state = Listing::State::unreadable;
        return listing;
    }
    // The company's folder was found above, so an absent file here means the list itself is gone
    // and not that the share is away.
    if (!bytes) {
        listing.state = Listing::State::missing;
        return listing;
    }
    listing.value = nlohmann::json::parse(*bytes, nullptr, false);
    listing.state = listing.value.is_discarded() ? Listing::State::unreadable : Listing::State::found;
    return listing;
}

void Share::publish(const WithdrawalList& list) const {
    files::writeAtomically(files::join(madePlace(""), "withdrawals.json"), list.toJson().dump() + "\n", 0644);
}

std::vector<crypto::PublicKey> Share::withdrawnOneByOne(const crypto::PublicKey& authority) const {
    std::vector<crypto::PublicKey> found;
    std::vector<std::string> names;
    try {
        // Unlike the list, these files have no states: a folder that cannot be listed yields no
        // keys, and a file that does not hold is passed over.
        names = files::namesIn(folder_, within("withdrawn"));
    } catch (const std::exception&) {
        return found;
    }
    for (const std::string& name : names) {
        auto value = readJson(files::join(within("withdrawn"), name));
        auto withdrawal = value ? Signed::fromJson(*value) : std::nullopt;
        if (!withdrawal || !withdrawal->by(contexts::withdrawal, authority)) continue;
        auto key = fields::key(withdrawal->body(), "key");
        // The name must match the key inside, so a signed withdrawal copied under other names does
        // not count several times.
        if (key && name == nameFor(*key)) found.push_back(*key);
    }
    return found;
}
