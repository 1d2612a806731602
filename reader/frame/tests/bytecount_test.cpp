/*
 * Runs one table of texts through byteCount and compares each answer with the expected one, where
 * nullopt stands for a refusal. The accepted texts have at most one plus sign, then decimal digits
 * with leading zeros allowed, and a value of at least 1.
 */
#include "frame/bytecount.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <optional>
#include <string_view>

namespace {

struct Case {
    std::string_view text;
    std::optional<std::int64_t> count;
};

TEST(ByteCount, TakesOnlyPlainPositiveDecimals) {
    // The upper bound is tried from both sides: 9223372036854775807 is taken, one more is refused.
    // The last text gives its length, 3, because a view made from the bare literal would end at
    // the zero byte and read as a valid 1.
    const Case cases[] = {
        {"1", 1},
        {"12", 12},
        {"+12", 12},
        {"007", 7},
        {"+007", 7},
        {"9223372036854775807", std::numeric_limits<std::int64_t>::max()},
        {"0", std::nullopt},
        {"+0", std::nullopt},
        {"-0", std::nullopt},
        {"-1", std::nullopt},
        {"-12", std::nullopt},
        {"-9223372036854775808", std::nullopt},
        {"", std::nullopt},
        {"+", std::nullopt},
        {"-", std::nullopt},
        {"++1", std::nullopt},
        {"+-1", std::nullopt},
        {"-+1", std::nullopt},
        {" 12", std::nullopt},
        {"12 ", std::nullopt},
        {"1 2", std::nullopt},
        {"12\n", std::nullopt},
        {"\t12", std::nullopt},
        {"1e3", std::nullopt},
        {"1E3", std::nullopt},
        {"0x10", std::nullopt},
        {"10h", std::nullopt},
        {"1_000", std::nullopt},
        {"1,000", std::nullopt},
        {"1.0", std::nullopt},
        {"99999999999999999999", std::nullopt},
        {"9223372036854775808", std::nullopt},
        {"\xef\xbc\x91", std::nullopt},  // a full-width digit one
        {std::string_view("1\0" "2", 3), std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(reader::byteCount(c.text), c.count) << '"' << c.text << '"';
    }
}

}  // namespace
