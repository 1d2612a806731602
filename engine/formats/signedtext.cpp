/*
 * Turns a JSON body into signed text, checks that text against a key, and carries both as a JSON
 * object of two strings. A received value goes through fromJson, then by, then body: fromJson
 * looks at form alone, so the body is not vouched for until by has returned true. The readers in
 * fields answer with nothing when a field is missing or of another type.
 */
#include "formats/signedtext.h"

#include "base/output.h"

Signed Signed::make(std::string_view context, const nlohmann::json& body, const crypto::SecretKey& key) {
    Signed made;
    // Names on Linux are any bytes; broken ones are replaced so the text is always JSON.
    made.text = output::text(body);
    made.signature = crypto::sign(context, made.text, key);
    return made;
}

bool Signed::by(std::string_view context, const crypto::PublicKey& key) const {
    return crypto::verify(context, text, signature, key);
}

nlohmann::json Signed::body() const {
    // With false as the last argument, a syntax error gives a discarded value instead of an
    // exception; that is no object, so it ends as null, just as an array would.
    nlohmann::json parsed = nlohmann::json::parse(text, nullptr, false);
    return parsed.is_object() ? parsed : nlohmann::json();
}

nlohmann::json Signed::toJson() const { return {{"text", text}, {"signature", crypto::base64(signature)}}; }

std::optional<Signed> Signed::fromJson(const nlohmann::json& value) {
    auto text = fields::text(value, "text");
    auto encoded = fields::text(value, "signature");
    auto signature = encoded ? crypto::fixed<64>(crypto::fromBase64(*encoded)) : std::nullopt;
    if (!text || !signature) return std::nullopt;
    return Signed{*text, *signature};
}

namespace fields {

std::optional<std::string> text(const nlohmann::json& object, const char* key) {
    if (!object.is_object()) return std::nullopt;
    auto found = object.find(key);
    if (found == object.end() || !found->is_string()) return std::nullopt;
    return found->get<std::string>();
}

std::optional<crypto::PublicKey> key(const nlohmann::json& object, const char* name) {
    auto encoded = text(object, name);
    return encoded ? crypto::fixed<32>(crypto::fromBase64(*encoded)) : std::nullopt;
}

std::optional<bool> flag(const nlohmann::json& object, const char* key) {
    if (!object.is_object()) return std::nullopt;
    auto found = object.find(key);
    if (found == object.end() || !found->is_boolean()) return std::nullopt;
    return found->get<bool>();
}

std::optional<std::int64_t> number(const nlohmann::json& object, const char* key) {
    if (!object.is_object()) return std::nullopt;
    auto found = object.find(key);
    // The JSON type decides, not the value: 1 is taken, while 1.0 and "1" are refused.
    if (found == object.end() || !found->is_number_integer()) return std::nullopt;
    return found->get<std::int64_t>();
}

}  // namespace fields
