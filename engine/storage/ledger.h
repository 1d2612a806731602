#pragma once

#include "base/crypto.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// The IT side's own records of a company it made: every approval it gave and every withdrawal
// it published, kept beside the company's authority key, so that nothing removed from or put
// into the share folder can stop a withdrawal or take one back.
struct Ledger {
    struct Approval {
        crypto::PublicKey key{};
        std::string department;
        std::string computer;
        std::string time;
    };

    crypto::PublicKey authority{};
    std::string company;
    std::string share;
    std::vector<Approval> approvals;
    std::vector<crypto::PublicKey> withdrawn;
    std::int64_t counter = 0;  // of the newest list of withdrawals published

    // The records of `authority`, empty ones when there are none yet; refuses when they cannot be read.
    static Ledger of(const crypto::PublicKey& authority, const std::string& company, const std::string& share);
    // The records of the company whose share folder is `share`, when this computer holds them.
    static std::optional<Ledger> forShare(const std::string& share);
    void save() const;

    // The approval given to the key whose fingerprint, in compact form, is `print`.
    const Approval* approvalFor(const std::string& print) const;
    bool isWithdrawn(const crypto::PublicKey& key) const;
};
