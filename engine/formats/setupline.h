#pragma once

#include "base/crypto.h"

#include <string>
#include <string_view>

// The one line of text that a company's IT side sends to set a computer up with a department.
// Its form is "tolvane1." then the plan in base64url, then "." and an eight-letter checksum, so
// that a line with a typing mistake or a missing end is refused rather than half read.
struct SetupLine {
    std::string share;
    std::string department;
    crypto::PublicKey authority{};
    bool downloads = false;
    bool autostart = false;
    // False for a computer that is to check files only, without a department key of its own.
    bool seal = true;

    std::string text() const;
    // Reads a pasted line (white space anywhere is ignored); refuses with a sentence.
    static SetupLine read(std::string_view pasted);
};
