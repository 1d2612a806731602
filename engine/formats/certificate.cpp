/*
 * Makes and reads the signed statement that ties a department's key to a company. Issuing fills
 * the plain fields and signs a JSON body with the same values; reading takes the fields back out
 * of such a body, and the signature is checked only when holds() is called.
 */
#include "formats/certificate.h"

#include <ctime>

std::string now() {
    std::time_t seconds = std::time(nullptr);
    std::tm utc {};
    ::gmtime_r(&seconds, &utc);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &utc);
    return text;
}

Certificate Certificate::issue(const std::string& company, const std::string& department,
                               const crypto::KeyPair& authority, const crypto::PublicKey& key) {
    Certificate made;
    made.company = company;
    made.department = department;
    made.authority = authority.pub;
    made.key = key;
    made.issued = now();
    // read() looks these names up again, so both must change together.
    made.document = Signed::make(contexts::certificate,
                                 {{"v", 1},
                                  {"company", company},
                                  {"department", department},
                                  {"authority", crypto::base64(authority.pub)},
                                  {"key", crypto::base64(key)},
                                  {"issued", made.issued}},
                                 authority.secret);
    return made;
}

std::optional<Certificate> Certificate::read(const nlohmann::json& value) {
    auto document = Signed::fromJson(value);
    if (!document) return std::nullopt;
    nlohmann::json body = document->body();
    auto company = fields::text(body, "company");
    auto department = fields::text(body, "department");
    auto authority = fields::key(body, "authority");
    auto key = fields::key(body, "key");
    auto issued = fields::text(body, "issued");
    // One missing or malformed field, or a version other than 1, rejects the whole certificate.
    if (fields::number(body, "v") != 1 || !company || !department || !authority || !key || !issued) {
        return std::nullopt;
    }
    // Filled by position, in the order the struct declares its fields.
    return Certificate{*company, *department, *authority, *key, *issued, *document};
}

// Checks against the key named in the certificate itself; whether that authority is the expected
// one is for the caller to decide.
bool Certificate::holds() const { return document.by(contexts::certificate, authority); }
