#pragma once

#include "base/crypto.h"
#include "formats/signedtext.h"

#include <optional>
#include <string>

// A company authority's word that a department key belongs to one of its departments.
struct Certificate {
    std::string company;
    std::string department;
    crypto::PublicKey authority{};
    crypto::PublicKey key{};
    std::string issued;
    Signed document;

    static Certificate issue(const std::string& company, const std::string& department, const crypto::KeyPair& authority,
                             const crypto::PublicKey& key);
    // Reads one; whether its signature holds is asked separately.
    static std::optional<Certificate> read(const nlohmann::json& value);
    // The signature holds and was made by the authority it names.
    bool holds() const;
    nlohmann::json toJson() const { return document.toJson(); }
};

// The present time as written in seals and certificates: 2025-03-14T10:05:00Z.
std::string now();
