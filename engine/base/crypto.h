#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// The cryptography, all of it from libsodium: Ed25519 keys and signatures, BLAKE2b digests, and
// the short forms of keys that people read aloud.
namespace crypto {

using PublicKey = std::array<unsigned char, 32>;
using Signature = std::array<unsigned char, 64>;
using Hash = std::array<unsigned char, 32>;

// A secret signing key; its bytes are wiped when it goes.
class SecretKey final {
public:
    SecretKey();
    SecretKey(const SecretKey& other);
    SecretKey& operator=(const SecretKey& other);
    ~SecretKey();

    unsigned char* data() { return bytes_.data(); }
    const unsigned char* data() const { return bytes_.data(); }
    static constexpr std::size_t size = 64;

private:
    std::array<unsigned char, size> bytes_;
};

struct KeyPair {
    PublicKey pub;
    SecretKey secret;
};

// Must run once before anything else here.
void start();

KeyPair makeKeys();
// The public half of a secret key.
PublicKey publicOf(const SecretKey& secret);

// Each kind of signed text carries its own context, so that one can never pass for another.
Signature sign(std::string_view context, std::string_view message, const SecretKey& secret);
bool verify(std::string_view context, std::string_view message, const Signature& signature, const PublicKey& key);

// BLAKE2b, fed in pieces.
class Digest final {
public:
    Digest();
    void add(std::string_view bytes);
    void add(const void* bytes, std::size_t size);
    Hash finish();

private:
    alignas(64) unsigned char state_[384];
};

Hash hash(std::string_view bytes);

std::string base64(std::string_view bytes);
template <std::size_t N>
std::string base64(const std::array<unsigned char, N>& bytes) {
    return base64(std::string_view(reinterpret_cast<const char*>(bytes.data()), N));
}
std::optional<std::string> fromBase64(std::string_view text);
std::string base64url(std::string_view bytes);
std::optional<std::string> fromBase64url(std::string_view text);

template <std::size_t N>
std::optional<std::array<unsigned char, N>> fixed(const std::optional<std::string>& bytes) {
    if (!bytes || bytes->size() != N) return std::nullopt;
    std::array<unsigned char, N> out;
    for (std::size_t i = 0; i < N; ++i) out[i] = static_cast<unsigned char>((*bytes)[i]);
    return out;
}

std::string hex(std::string_view bytes);
template <std::size_t N>
std::string hex(const std::array<unsigned char, N>& bytes) {
    return hex(std::string_view(reinterpret_cast<const char*>(bytes.data()), N));
}
// Lower-case hexadecimal only, as hex() writes it; nothing for any other text.
std::optional<std::string> fromHex(std::string_view text);

// A key's fingerprint as people read it: 24 letters and digits in six groups of four, from an
// alphabet without the letters that look or sound like digits ("7KQ2 M9XD ...").
std::string readable(const PublicKey& key);
// The same fingerprint without spaces, as used in file names.
std::string compact(const PublicKey& key);
// What a person typed or read back, brought to the compact form; nothing when it cannot be one.
std::optional<std::string> compactTyped(std::string_view typed);

}  // namespace crypto
