#pragma once

#include "base/crypto.h"

#include <nlohmann/json.hpp>

#include <optional>
#include <string>

// A JSON text together with a signature over exactly those bytes, so that checking it never
// depends on writing the JSON again the same way.
struct Signed {
    std::string text;
    crypto::Signature signature{};

    static Signed make(std::string_view context, const nlohmann::json& body, const crypto::SecretKey& key);
    bool by(std::string_view context, const crypto::PublicKey& key) const;
    // The body, or a null value when the text is not a JSON object.
    nlohmann::json body() const;

    nlohmann::json toJson() const;
    static std::optional<Signed> fromJson(const nlohmann::json& value);
};

// The contexts that keep each kind of signature apart.
namespace contexts {
inline constexpr std::string_view certificate = "tolvane certificate 1";
inline constexpr std::string_view request = "tolvane join request 1";
inline constexpr std::string_view withdrawal = "tolvane withdrawal 1";
inline constexpr std::string_view withdrawals = "tolvane withdrawals 1";
inline constexpr std::string_view seal = "tolvane seal 1";
}  // namespace contexts

// Reading fields of untrusted JSON without exceptions.
namespace fields {
std::optional<std::string> text(const nlohmann::json& object, const char* key);
std::optional<crypto::PublicKey> key(const nlohmann::json& object, const char* key);
std::optional<bool> flag(const nlohmann::json& object, const char* key);
std::optional<std::int64_t> number(const nlohmann::json& object, const char* key);
}  // namespace fields
