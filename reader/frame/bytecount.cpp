/*
 * Turns the text of a byte count into a positive 64-bit number, or into nothing when its form or
 * range is wrong.
 */
#include "frame/bytecount.h"

#include <algorithm>
#include <charconv>

namespace reader {

std::optional<std::int64_t> byteCount(std::string_view text) {
    bool negative = false;
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    // Checked by hand: the library's digit test follows the locale, from_chars takes a sign.
    const bool digits = !text.empty() && std::all_of(text.begin(), text.end(), [](char c) {
        return c >= '0' && c <= '9';
    });
    if (!digits) {
        return std::nullopt;
    }
    std::int64_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // Digits alone can still overflow: 9223372036854775807 passes, one more gives an out-of-range
    // error.
    if (error != std::errc() || end != text.data() + text.size()) {
        return std::nullopt;
    }
    // "+5" gives 5, while "-5", "-0" and "0" give nothing.
    if (negative || value == 0) {
        return std::nullopt;
    }
    return value;
}

}  // namespace reader
