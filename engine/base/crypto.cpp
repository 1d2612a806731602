/*
 * Wraps libsodium for keys, signatures, hashes and their text forms. Signing and verifying build
 * the same bytes from a context and a message, so both sides must pass the same context. The
 * decoders give nullopt for text they do not accept, while a failed library start throws Refusal.
 * A key's fingerprint is a short hash written in base 32, and typed fingerprints are brought to
 * that same form so the two can be compared as strings.
 */
#include "base/crypto.h"

#include "base/refusal.h"

#include <sodium.h>

#include <array>
#include <cstring>

namespace crypto {
namespace {

constexpr char alphabet[] = "0123456789ABCDEFGHJKMNPQRSTVWXYZ";
constexpr std::size_t fingerprintBytes = 15;  // 120 bits: 24 letters

// Takes bits from the top, five per letter, and fills the last letter with zero bits. The one byte
// 0xFF gives 31, then its remaining three bits give 28: "ZW". Old bits shifted out of the buffer
// do no harm, since at most twelve are still waiting.
std::string base32(const unsigned char* bytes, std::size_t size) {
    std::string out;
    unsigned buffer = 0;
    int bits = 0;
    for (std::size_t i = 0; i < size; ++i) {
        buffer = (buffer << 8) | bytes[i];
        bits += 8;
        while (bits >= 5) {
            out += alphabet[(buffer >> (bits - 5)) & 31];
            bits -= 5;
        }
    }
    if (bits > 0) out += alphabet[(buffer << (5 - bits)) & 31];
    return out;
}

// The newline marks where the context ends, so a signature for one context does not pass for
// another, provided contexts hold no newline themselves.
std::string signedBytes(std::string_view context, std::string_view message) {
    std::string bytes(context);
    bytes += '\n';
    bytes += message;
    return bytes;
}

std::string encode(std::string_view bytes, int variant) {
    // The library's length counts the closing zero byte, which the resize below cuts off again.
    std::string out(sodium_base64_encoded_len(bytes.size(), variant), '\0');
    sodium_bin2base64(out.data(), out.size(), reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(),
                      variant);
    out.resize(std::strlen(out.c_str()));
    return out;
}

std::optional<std::string> decode(std::string_view text, int variant) {
    std::string out(text.size(), '\0');
    std::size_t length = 0;
    const char* end = nullptr;
    // Because an end pointer is passed, the library may stop early and still succeed; comparing it
    // with the end of the text refuses leftovers.
    if (sodium_base642bin(reinterpret_cast<unsigned char*>(out.data()), out.size(), text.data(), text.size(),
                          nullptr, &length, &end, variant) != 0 ||
        end != text.data() + text.size()) {
        return std::nullopt;
    }
    out.resize(length);
    // libsodium also takes some bytes outside the alphabet for letters of it: only the one
    // text that encodes these bytes is read, so that no other spelling passes for it.
    if (encode(out, variant) != text) return std::nullopt;
    return out;
}

}  // namespace

SecretKey::SecretKey() { bytes_.fill(0); }
SecretKey::SecretKey(const SecretKey& other) : bytes_(other.bytes_) {}
SecretKey& SecretKey::operator=(const SecretKey& other) {
    bytes_ = other.bytes_;
    return *this;
}
// Each copy wipes its own bytes when it goes. sodium_memzero is used because a plain fill of dying
// memory may be optimised away.
SecretKey::~SecretKey() { sodium_memzero(bytes_.data(), bytes_.size()); }

void start() {
    // A repeated call is fine: sodium_init then returns 1, and only a negative result is a
    // failure.
    if (sodium_init() < 0) throw Refusal("This computer could not start the cryptography that seals need.");
}

KeyPair makeKeys() {
    KeyPair pair;
    crypto_sign_keypair(pair.pub.data(), pair.secret.data());
    return pair;
}

PublicKey publicOf(const SecretKey& secret) {
    PublicKey key;
    // An Ed25519 secret key in libsodium's form carries its public key, so this reads it out.
    crypto_sign_ed25519_sk_to_pk(key.data(), secret.data());
    return key;
}

Signature sign(std::string_view context, std::string_view message, const SecretKey& secret) {
    std::string bytes = signedBytes(context, message);
    Signature signature;
    crypto_sign_detached(signature.data(), nullptr, reinterpret_cast<const unsigned char*>(bytes.data()),
                         bytes.size(), secret.data());
    return signature;
}

bool verify(std::string_view context, std::string_view message, const Signature& signature, const PublicKey& key) {
    std::string bytes = signedBytes(context, message);
    return crypto_sign_verify_detached(signature.data(), reinterpret_cast<const unsigned char*>(bytes.data()),
                                       bytes.size(), key.data()) == 0;
}

// The state is kept as raw bytes, so its size is checked against the library's type at compile
// time. Pieces may be added in any split; the hash depends only on their joined bytes.
Digest::Digest() {
    static_assert(sizeof(state_) >= sizeof(crypto_generichash_state));
    crypto_generichash_init(reinterpret_cast<crypto_generichash_state*>(state_), nullptr, 0, sizeof(Hash));
}

void Digest::add(std::string_view bytes) { add(bytes.data(), bytes.size()); }

void Digest::add(const void* bytes, std::size_t size) {
    crypto_generichash_update(reinterpret_cast<crypto_generichash_state*>(state_),
                              static_cast<const unsigned char*>(bytes), size);
}

// Ends the digest: nothing may be added and no second result taken afterwards.
Hash Digest::finish() {
    Hash out;
    crypto_generichash_final(reinterpret_cast<crypto_generichash_state*>(state_), out.data(), out.size());
    return out;
}

Hash hash(std::string_view bytes) {
    Digest digest;
    digest.add(bytes);
    return digest.finish();
}

std::string base64(std::string_view bytes) { return encode(bytes, sodium_base64_VARIANT_ORIGINAL); }
std::optional<std::string> fromBase64(std::string_view text) { return decode(text, sodium_base64_VARIANT_ORIGINAL); }
std::string base64url(std::string_view bytes) { return encode(bytes, sodium_base64_VARIANT_URLSAFE_NO_PADDING); }
std::optional<std::string> fromBase64url(std::string_view text) {
    return decode(text, sodium_base64_VARIANT_URLSAFE_NO_PADDING);
}

std::string hex(std::string_view bytes) {
    // One byte more than the digits, for the zero that sodium_bin2hex writes; it is dropped below.
    std::string out(bytes.size() * 2 + 1, '\0');
    sodium_bin2hex(out.data(), out.size(), reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
    out.pop_back();
    return out;
}

std::optional<std::string> fromHex(std::string_view text) {
    // Only lower-case digits are read: each byte's value, or -1 for any other byte.
    static constexpr auto values = [] {
        std::array<signed char, 256> table{};
        table.fill(-1);
        for (int c = '0'; c <= '9'; ++c) table[c] = static_cast<signed char>(c - '0');
        for (int c = 'a'; c <= 'f'; ++c) table[c] = static_cast<signed char>(c - 'a' + 10);
        return table;
    }();
    if (text.size() % 2 != 0) return std::nullopt;
    std::string out(text.size() / 2, '\0');
    for (std::size_t i = 0; i < out.size(); ++i) {
        const int high = values[static_cast<unsigned char>(text[2 * i])];
        const int low = values[static_cast<unsigned char>(text[2 * i + 1])];
        // The -1 of a bad digit has its sign bit set, which survives the or, so one test covers
        // both digits. For "1f" the values 1 and 15 pass and give 31.
        if ((high | low) < 0) return std::nullopt;
        out[i] = static_cast<char>(high << 4 | low);
    }
    return out;
}

std::string compact(const PublicKey& key) {
    unsigned char print[fingerprintBytes];
    // This text is hashed before the key, so changing it changes every fingerprint.
    const std::string context = "tolvane key fingerprint\n";
    std::string bytes = context + std::string(reinterpret_cast<const char*>(key.data()), key.size());
    crypto_generichash(print, sizeof print, reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(),
                       nullptr, 0);
    return base32(print, sizeof print);
}

// Puts a space before every fourth letter but the first: 24 letters become six groups, 29
// characters in all.
std::string readable(const PublicKey& key) {
    std::string plain = compact(key);
    std::string out;
    for (std::size_t i = 0; i < plain.size(); ++i) {
        if (i > 0 && i % 4 == 0) out += ' ';
        out += plain[i];
    }
    return out;
}

// Brings a typed fingerprint to the spelling compact gives: "o1-il" is read as "0111" before the
// length is checked. It does not tell whether any key has that fingerprint.
std::optional<std::string> compactTyped(std::string_view typed) {
    std::string out;
    for (char c : typed) {
        if (c == ' ' || c == '-' || c == '\t' || c == '\n' || c == '\r') continue;
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
        // Letters that a listener may hear or read for a digit.
        if (c == 'O') c = '0';
        if (c == 'I' || c == 'L') c = '1';
        // strchr also finds the alphabet's closing zero, so a zero byte needs its own test. U is
        // refused here, as it is neither in the alphabet nor replaced above.
        if (std::strchr(alphabet, c) == nullptr || c == '\0') return std::nullopt;
        out += c;
    }
    if (out.size() != (fingerprintBytes * 8) / 5) return std::nullopt;
    return out;
}

}  // namespace crypto
