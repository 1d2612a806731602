/*
 * Builds and reads the signed list of withdrawn keys. Both ways fill plain members beside the
 * signed document, and toJson gives out the document alone, so changing keys or counter afterwards
 * does not change what is published.
 */
#include "formats/withdrawallist.h"

#include "formats/certificate.h"

#include <algorithm>

WithdrawalList WithdrawalList::make(std::int64_t counter, std::vector<crypto::PublicKey> keys,
                                    const crypto::KeyPair& authority) {
    WithdrawalList made;
    made.counter = counter;
    // The parameter is moved from here, so the loop below has to read made.keys.
    made.keys = std::move(keys);
    made.time = now();
    nlohmann::json encoded = nlohmann::json::array();
    for (const auto& key : made.keys) encoded.push_back(crypto::base64(key));
    made.document = Signed::make(contexts::withdrawals,
                                 {{"v", 1},
                                  {"authority", crypto::base64(authority.pub)},
                                  {"counter", counter},
                                  {"keys", encoded},
                                  {"time", made.time}},
                                 authority.secret);
    return made;
}

std::optional<WithdrawalList> WithdrawalList::read(const nlohmann::json& value, const crypto::PublicKey& authority) {
    auto document = Signed::fromJson(value);
    if (!document || !document->by(contexts::withdrawals, authority)) return std::nullopt;
    const nlohmann::json body = document->body();
    auto counter = fields::number(body, "counter");
    auto time = fields::text(body, "time");
    // An absent field compares unequal and so refuses the list. The contains test must come before
    // body["keys"], since indexing a const object by an absent key is undefined.
    if (fields::number(body, "v") != 1 || fields::key(body, "authority") != authority || !counter || *counter < 0 ||
        !time || !body.contains("keys") || !body["keys"].is_array()) {
        return std::nullopt;
    }
    WithdrawalList list;
    list.counter = *counter;
    list.time = *time;
    list.document = *document;
    for (const auto& entry : body["keys"]) {
        auto key = entry.is_string() ? crypto::fixed<32>(crypto::fromBase64(entry.get<std::string>())) : std::nullopt;
        // One unreadable key refuses the whole list; skipping it would let a withdrawn key go
        // unnoticed.
        if (!key) return std::nullopt;
        list.keys.push_back(*key);
    }
    return list;
}

bool WithdrawalList::names(const crypto::PublicKey& key) const {
    return std::find(keys.begin(), keys.end(), key) != keys.end();
}
