#include "storage/withdrawals.h"

#include "base/files.h"
#include "formats/certificate.h"
#include "formats/signedtext.h"
#include "formats/withdrawallist.h"
#include "storage/places.h"
#include "storage/share.h"

#include <algorithm>

namespace {

using nlohmann::json;

// As much as the company folder's list may hold, and more.
constexpr std::size_t mostBytes = 32 << 20;

// What this computer keeps of one company's withdrawals.
struct Kept {
    std::optional<std::int64_t> counter;  // of the newest list read; none before the first
    std::vector<crypto::PublicKey> keys;
    std::string read;  // when a sound list was last read

    bool operator==(const Kept&) const = default;

    void add(const crypto::PublicKey& key) {
        if (std::find(keys.begin(), keys.end(), key) == keys.end()) keys.push_back(key);
    }
};

std::string nameFor(const crypto::PublicKey& authority) { return crypto::compact(authority) + ".json"; }

// An empty record when there is none yet; nothing when the one there cannot be read.
std::optional<Kept> load(const std::string& folder, const crypto::PublicKey& authority) {
    std::optional<std::string> bytes;
    try {
        bytes = files::readPlaced(folder, nameFor(authority), mostBytes);
    } catch (const std::exception&) {
        return std::nullopt;
    }
    if (!bytes) return Kept{};
    const json value = json::parse(*bytes, nullptr, false);
    if (fields::number(value, "v") != 1 || fields::key(value, "authority") != authority || !value.contains("keys") ||
        !value["keys"].is_array()) {
        return std::nullopt;
    }
    Kept kept;
    kept.counter = fields::number(value, "counter");
    kept.read = fields::text(value, "read").value_or("");
    for (const auto& entry : value["keys"]) {
        auto key = entry.is_string() ? crypto::fixed<32>(crypto::fromBase64(entry.get<std::string>())) : std::nullopt;
        if (!key) return std::nullopt;
        kept.keys.push_back(*key);
    }
    return kept;
}

void save(const std::string& folder, const crypto::PublicKey& authority, const Kept& kept) {
    json keys = json::array();
    for (const auto& key : kept.keys) keys.push_back(crypto::base64(key));
    json value = {{"v", 1}, {"authority", crypto::base64(authority)}, {"keys", keys}, {"read", kept.read}};
    if (kept.counter) value["counter"] = *kept.counter;
    files::writeAtomically(files::join(folder, nameFor(authority)), value.dump() + "\n", 0600);
}

// Adds the company folder's list to what is kept, or says what keeps it out: a list that
// is gone where one was seen, one not made by the company or not readable, or one older than
// the one seen.
Withdrawals::Trouble takeList(Share::Listing::State state, const std::optional<WithdrawalList>& list,
                              const Kept& kept, Kept& next) {
    switch (state) {
        case Share::Listing::State::unreachable:
            return Withdrawals::Trouble::none;
        case Share::Listing::State::missing:
            return kept.counter ? Withdrawals::Trouble::missing : Withdrawals::Trouble::none;
        case Share::Listing::State::unreadable:
            return Withdrawals::Trouble::unreadable;
        case Share::Listing::State::found:
            if (!list) return Withdrawals::Trouble::forged;
            if (kept.counter && list->counter < *kept.counter) return Withdrawals::Trouble::older;
            next.counter = list->counter;
            for (const auto& key : list->keys) next.add(key);
            return Withdrawals::Trouble::none;
    }
    return Withdrawals::Trouble::none;
}

}  // namespace

Withdrawals Withdrawals::learn(const crypto::PublicKey& authority, const std::string& share) {
    // The company folder is read before this computer's record is held, so that a slow folder
    // never keeps another engine waiting.
    const Share folder(share);
    Share::Listing listing = folder.withdrawals();
    const auto listIn = [&](const Share::Listing& read) {
        return read.state == Share::Listing::State::found ? WithdrawalList::read(read.value, authority)
                                                          : std::nullopt;
    };
    std::optional<WithdrawalList> list = listIn(listing);
    Withdrawals known;
    known.reached_ = listing.state != Share::Listing::State::unreachable;
    const std::vector<crypto::PublicKey> oneByOne =
        known.reached_ ? folder.withdrawnOneByOne(authority) : std::vector<crypto::PublicKey>();

    std::optional<Kept> kept;
    std::string keptIn;
    std::optional<files::FolderLock> held;
    try {
        keptIn = places::withdrawals();
        held.emplace(keptIn);
        kept = load(keptIn, authority);
    } catch (const std::exception&) {
        kept.reset();
    }
    if (!kept) {
        known.trouble_ = Trouble::unkept;
        return known;
    }

    Kept next = *kept;
    for (const auto& key : oneByOne) next.add(key);
    known.trouble_ = takeList(listing.state, list, *kept, next);
    if (known.trouble_ == Trouble::older || known.trouble_ == Trouble::missing) {
        // Another engine may have read a newer list while this one waited for the record: the
        // folder is read again, now that the record is held, before it is taken for tampering.
        listing = folder.withdrawals();
        list = listIn(listing);
        known.trouble_ = takeList(listing.state, list, *kept, next);
    }
    // Kept to the minute, as checks show it, so that most runs have nothing new to write.
    if (known.reached_ && known.trouble_ == Trouble::none) next.read = now().substr(0, 16) + ":00Z";
    if (!(next == *kept)) {
        try {
            save(keptIn, authority, next);
        } catch (const std::exception&) {
            // What was learnt still holds for this run; the folder is read again by the next.
        }
    }
    known.keys_ = next.keys;
    known.lastRead_ = next.read;
    return known;
}

bool Withdrawals::withdrawn(const crypto::PublicKey& key) const {
    return std::find(keys_.begin(), keys_.end(), key) != keys_.end();
}
