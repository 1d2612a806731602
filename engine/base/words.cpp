/*
 * Turns times, counts, names and foreign text into pieces ready to be put into a sentence. The
 * functions keep no state between calls; quoted text first has its direction marks replaced and is
 * then shortened, so the limit applies to what is really shown.
 */
#include "base/words.h"

#include <ctime>
#include <pwd.h>
#include <unistd.h>

namespace words {

std::string when(const std::string& utc) {
    std::tm parts{};
    const char* end = ::strptime(utc.c_str(), "%Y-%m-%dT%H:%M:%SZ", &parts);
    // Text left over after the Z counts as unreadable too, and the input comes back unchanged.
    if (end == nullptr || *end != '\0') return utc;
    // Reads the parts as UTC; mktime would take them for local time and shift the result.
    std::time_t seconds = ::timegm(&parts);
    std::tm local{};
    ::localtime_r(&seconds, &local);
    static const char* const months[] = {"January", "February", "March",     "April",   "May",      "June",
                                         "July",    "August",   "September", "October", "November", "December"};
    char text[64];
    std::snprintf(text, sizeof text, "%d %s %d at %02d:%02d", local.tm_mday, months[local.tm_mon],
                  local.tm_year + 1900, local.tm_hour, local.tm_min);
    return text;
}

std::string count(std::uint64_t value) {
    std::string digits = std::to_string(value);
    std::string out;
    for (std::size_t i = 0; i < digits.size(); ++i) {
        // A comma goes in wherever the digits still to come are a multiple of three: 1234567 gets
        // one before the 2 (six left) and one before the 5 (three left).
        if (i > 0 && (digits.size() - i) % 3 == 0) out += ',';
        out += digits[i];
    }
    return out;
}

std::string many(std::uint64_t value, std::string_view one, std::string_view several) {
    return count(value) + " " + std::string(value == 1 ? one : several);
}

namespace {

// The UTF-8 forms of the marks that turn the direction of the text after them, which would let a
// name or a line of a page turn the rest of a sentence around.
constexpr std::string_view turners[] = {"\u061c", "\u200e", "\u200f", "\u202a", "\u202b", "\u202c",
                                        "\u202d", "\u202e", "\u2066", "\u2067", "\u2068", "\u2069"};

// Walks byte by byte and compares whole marks, so other UTF-8 letters are copied through
// unchanged.
std::string unturned(std::string_view text) {
    std::string out;
    for (std::size_t at = 0; at < text.size();) {
        bool turner = false;
        for (std::string_view mark : turners) {
            if (text.substr(at, mark.size()) == mark) {
                out += "\ufffd";
                at += mark.size();
                turner = true;
                break;
            }
        }
        if (!turner) out += text[at++];
    }
    return out;
}

}  // namespace

std::string quoted(std::string_view text) {
    constexpr std::size_t longest = 120;
    std::string inner = unturned(text);
    // The limit is in bytes, not letters. If byte 120 lies inside a letter that starts at 119, the
    // cut moves back to 119 and the whole letter is dropped.
    if (inner.size() > longest) {
        std::size_t cut = longest;
        // Do not cut a UTF-8 letter in two.
        while (cut > 0 && (static_cast<unsigned char>(inner[cut]) & 0xC0) == 0x80) --cut;
        inner = inner.substr(0, cut) + "\u2026";
    }
    return "\u201c" + inner + "\u201d";
}

std::string who(const std::string& department, const std::string& company) {
    if (department.empty()) return company;
    if (company.empty()) return department;
    return department + " at " + company;
}

std::string person() {
    if (const passwd* user = ::getpwuid(::getuid()); user != nullptr) {
        std::string full = user->pw_gecos != nullptr ? user->pw_gecos : "";
        // The full name is the part of this field before the first comma; without a comma, find
        // gives npos and the whole field is kept. An empty one falls back to the login name.
        full = full.substr(0, full.find(','));
        if (!full.empty()) return full;
        if (user->pw_name != nullptr) return user->pw_name;
    }
    return "";
}

}  // namespace words
