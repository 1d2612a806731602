#pragma once

#include "base/crypto.h"
#include "formats/certificate.h"

#include <optional>
#include <string>

// How this computer is set up with a company, as kept in its state folder.
struct Setup {
    std::string company;
    crypto::PublicKey authority{};
    std::string share;
    std::string department;
    bool downloads = false;
    bool autostart = false;
    // This computer's department key; absent when it was set up to check files only.
    std::optional<crypto::PublicKey> key;
    // The company's approval of that key, once it has arrived.
    std::optional<Certificate> certificate;
    // What the seal form offers first: what this computer's user wrote last time.
    std::string madeBy;
    std::string madeFor;

    // Nothing when this computer is not set up; refuses when the state cannot be read.
    static std::optional<Setup> load();
    void save() const;
};
