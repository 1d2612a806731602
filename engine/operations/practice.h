#pragma once

#include "base/crypto.h"
#include "formats/certificate.h"

#include <optional>
#include <string>
#include <vector>

// The practice company: it exists on this Mac only, with its own authority and one approved
// department, and three copies of one lease to check. Its state lives in a folder of its own, so
// that ending it leaves this Mac exactly as it was before.
struct Practice {
    std::string company;
    std::string department;
    crypto::PublicKey authority{};
    crypto::PublicKey key{};
    std::optional<Certificate> certificate;
    std::vector<std::string> examples;
    std::string madeBy;
    std::string madeFor;

    static std::optional<Practice> load();
    // Opens it unless it is open already.
    static void start();
    static void stop();
    // Keeps what the seal form should offer first next time.
    static void remember(const std::string& madeBy, const std::string& madeFor);
};
