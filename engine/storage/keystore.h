#pragma once

#include "base/crypto.h"

#include <optional>
#include <string>

// Secret keys on disc: one file a key, named by its fingerprint, readable by the user only and
// never printed.
namespace keystore {

void keep(const std::string& folder, const crypto::KeyPair& pair);
// The secret half of `key`, or nothing when it is missing or does not belong to the key.
std::optional<crypto::SecretKey> find(const std::string& folder, const crypto::PublicKey& key);

}  // namespace keystore
