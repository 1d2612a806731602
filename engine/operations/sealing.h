#pragma once

#include "base/crypto.h"
#include "operations/identities.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <string>

// Making seals: the signed text of a seal, and sealed copies beside the originals.
namespace sealing {

struct Words {
    std::string what;
    std::string madeFor;
    std::string madeBy;
};

// Everything a seal says about the original, before it is signed.
struct Original {
    std::uint64_t size = 0;
    crypto::Hash digest{};
    std::string name;
    nlohmann::json content;  // the description, or null
    std::string tail;        // for a PDF, its last lines again
    std::string time;        // when it is sealed, as now() writes it
};

// The block to append after the original's bytes.
std::string block(const Original& original, const Words& words, const Sealer& sealer);

// Seals one file as the window asked: a sealed copy beside it, never in place of another file.
// Gives the Sealed record, with an error sentence when it could not be sealed.
nlohmann::json file(const std::string& path, const Words& words, const Sealer& sealer);
// The same for a file already open as `fd`, read through it alone: what `path` names now is
// never opened, so a link put in the file's place meanwhile is not followed.
nlohmann::json opened(const std::string& path, int fd, const Words& words, const Sealer& sealer);
// The Sealed record of a file that could not be opened for the reason `error`.
nlohmann::json unopened(const std::string& path, int error);

// The name of a sealed copy: lease.pdf gives lease.sealed.pdf, then "lease.sealed 2.pdf" and so
// on when that is taken (attempt 1, 2, ...).
std::string copyName(const std::string& name, int attempt);

}  // namespace sealing
