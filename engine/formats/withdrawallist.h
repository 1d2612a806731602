#pragma once

#include "base/crypto.h"
#include "formats/signedtext.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// A company's withdrawn approvals as one list signed by its authority. Each list it publishes
// carries a counter one higher than the last, so that a computer which has read one can tell an
// older list put back in its place.
struct WithdrawalList {
    std::int64_t counter = 0;
    std::vector<crypto::PublicKey> keys;  // in the order they were withdrawn
    std::string time;
    Signed document;

    static WithdrawalList make(std::int64_t counter, std::vector<crypto::PublicKey> keys, const crypto::KeyPair& authority);
    // Nothing unless it is a list whose signature `authority` made.
    static std::optional<WithdrawalList> read(const nlohmann::json& value, const crypto::PublicKey& authority);
    bool names(const crypto::PublicKey& key) const;
    nlohmann::json toJson() const { return document.toJson(); }
};
