#pragma once

#include <stdexcept>
#include <string>

// A failure that already carries the sentence a person should read. Every command turns it into
// one error line at its edge, and nowhere else.
class Refusal final : public std::runtime_error {
public:
    explicit Refusal(const std::string& sentence) : std::runtime_error(sentence) {}
};
