#pragma once

#include "base/crypto.h"

#include <optional>
#include <string>
#include <vector>

// What this computer knows of one company's withdrawn approvals. What it learns from the
// company folder it keeps in its own state folder and honours for ever, whatever the folder
// shows later: a key once withdrawn stays withdrawn, and a list older than the newest one read,
// or none where one was read, is taken for tampering.
class Withdrawals final {
public:
    // Reads the company folder `share` and keeps what is new in it; never fails.
    static Withdrawals learn(const crypto::PublicKey& authority, const std::string& share);

    bool withdrawn(const crypto::PublicKey& key) const;

    enum class Trouble {
        none,
        older,    // the folder's list is older than one read before
        missing,  // the folder holds no list, where one was read before
        forged,      // the folder's list was not made by the company
        unreadable,  // the folder's list cannot be read: cut short, or something else in its place
        unkept,   // this computer's own record of them cannot be read
    };
    Trouble trouble() const { return trouble_; }
    // The company folder could be read just now.
    bool reached() const { return reached_; }
    // When a sound list was last read ("2025-03-14T10:05:00Z"); empty when never.
    const std::string& lastRead() const { return lastRead_; }

private:
    std::vector<crypto::PublicKey> keys_;
    Trouble trouble_ = Trouble::none;
    bool reached_ = false;
    std::string lastRead_;
};
