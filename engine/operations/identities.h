#pragma once

#include "base/crypto.h"
#include "formats/certificate.h"
#include "storage/setup.h"
#include "storage/withdrawals.h"

#include <optional>
#include <string>
#include <vector>

// Who seals on this Mac: the department key and its company's approval, from the practice
// company while it is open, else from the department this Mac joined once it was approved.
struct Sealer {
    std::string company;
    std::string department;
    crypto::PublicKey key{};
    crypto::SecretKey secret;
    Certificate certificate;
    bool practice = false;

    static std::optional<Sealer> find();
    // The department's alone, whether or not the practice company is open.
    static std::optional<Sealer> ofDepartment();
};

// The approval this computer keeps still holds: signed by the company it joined, for its own key
// and for the department its setup line named.
bool approvalHolds(const Setup& setup);

// A company whose seals this Mac can confirm.
struct Authority {
    std::string company;
    crypto::PublicKey key{};
    std::string share;  // where its withdrawals are; empty for the practice company
};

std::vector<Authority> trusted();

// Why this computer cannot trust its company's withdrawals now, as the start of a sentence;
// empty when it can.
std::string doubt(Withdrawals::Trouble trouble);
