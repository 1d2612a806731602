#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// Small pieces of the sentences the engine writes.
namespace words {

// "14 March 2025 at 10:05", in this Mac's time zone, from a seal's time; the time as written
// when it cannot be read.
std::string when(const std::string& utc);
// "1,234,567"
std::string count(std::uint64_t value);
// "1 file", "3 files"
std::string many(std::uint64_t value, std::string_view one, std::string_view several);
// A text in quotation marks, shortened in the middle of a word only when very long; a mark that
// would turn the direction of what follows shows as the replacement character.
std::string quoted(std::string_view text);
// "Lettings at Practice Lettings", or the company alone when no department is named.
std::string who(const std::string& department, const std::string& company);

// What the sentences call the machine the engine runs on: "computer" here, "Mac" on a Mac.
#if defined(__APPLE__)
inline const std::string machine = "Mac";
#else
inline const std::string machine = "computer";
#endif

// The name of this computer's user, as the seal form offers it for "Made by"; empty when unknown.
std::string person();

}  // namespace words
