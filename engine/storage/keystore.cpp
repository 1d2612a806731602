/*
 * Keeps each secret key as raw bytes in a file named after its public half, and gives it back only
 * when the public key derived from it matches the one asked for.
 */
#include "storage/keystore.h"

#include "base/files.h"

#include <sodium.h>

namespace keystore {
namespace {
std::string nameFor(const crypto::PublicKey& key) { return crypto::compact(key) + ".secret"; }
}  // namespace

void keep(const std::string& folder, const crypto::KeyPair& pair) {
    files::makeFolders(folder, 0700);
    files::writeAtomically(files::join(folder, nameFor(pair.pub)),
                           std::string_view(reinterpret_cast<const char*>(pair.secret.data()), crypto::SecretKey::size),
                           0600);
}

std::optional<crypto::SecretKey> find(const std::string& folder, const crypto::PublicKey& key) {
    std::optional<std::string> bytes;
    try {
        bytes = files::readPlaced(folder, nameFor(key), crypto::SecretKey::size);
    } catch (const std::exception&) {
        return std::nullopt;
    }
    // A file of any other length holds no key; what was read is still wiped before it is let go.
    if (!bytes || bytes->size() != crypto::SecretKey::size) {
        if (bytes) sodium_memzero(bytes->data(), bytes->size());
        return std::nullopt;
    }
    crypto::SecretKey secret;
    std::copy(bytes->begin(), bytes->end(), secret.data());
    sodium_memzero(bytes->data(), bytes->size());
    // Catches a file of the right length that holds another key, for example one that was renamed.
    if (crypto::publicOf(secret) != key) return std::nullopt;
    return secret;
}

}  // namespace keystore
