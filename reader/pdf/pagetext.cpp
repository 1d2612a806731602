/*
 * Assembles a page's JSON text in one string, member by member, so the braces, commas and key
 * order are all kept by hand in pageText. The renderings go through addPicture to appendBase64,
 * which sizes the string once and then writes digits into place, using a lookup table built at
 * compile time.
 */
#include "pdf/pagetext.h"

#include "pdf/jsontext.h"

#include <cstdint>
#include <cstring>

namespace reader::paper {

namespace {

constexpr char digits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// The two digits of every twelve bits, so that three bytes take two look-ups.
struct DigitPairs final {
    char pairs[4096][2];
    constexpr DigitPairs() : pairs() {
        for (int bits = 0; bits < 4096; ++bits) {
            // Both indexes stay within 0 to 63 because bits is below 4096: 77 is 1 * 64 + 13 and
            // gives "BN".
            pairs[bits][0] = digits[bits >> 6];
            pairs[bits][1] = digits[bits & 63];
        }
    }
};
constexpr DigitPairs digitPairs;

// Appends standard Base64 with padding and no line breaks.
void appendBase64(std::string& text, const std::vector<unsigned char>& grey) {
    const unsigned char* bytes = grey.data();
    const std::size_t size = grey.size();
    const std::size_t start = text.size();
    // Rounds up to whole groups, so 4 bytes take 8 characters; the '=' fill is the padding, left
    // standing wherever the tail below writes no digit.
    text.resize(start + (size + 2) / 3 * 4, '=');
    char* out = text.data() + start;
    std::size_t at = 0;
    for (; at + 3 <= size; at += 3, out += 4) {
        const std::uint32_t group = static_cast<std::uint32_t>(bytes[at]) << 16 |
                                    static_cast<std::uint32_t>(bytes[at + 1]) << 8 | bytes[at + 2];
        // Bytes 77, 97, 110 split into 1238 and 366, giving "TW" and "Fu".
        std::memcpy(out, digitPairs.pairs[group >> 12], 2);
        std::memcpy(out + 2, digitPairs.pairs[group & 4095], 2);
    }
    // One or two bytes remain: a lone 77 becomes "TQ==".
    if (at < size) {
        const bool two = at + 2 == size;
        const std::uint32_t group = static_cast<std::uint32_t>(bytes[at]) << 16 |
                                    (two ? static_cast<std::uint32_t>(bytes[at + 1]) << 8 : 0);
        out[0] = digits[group >> 18];
        out[1] = digits[(group >> 12) & 63];
        if (two) {
            out[2] = digits[(group >> 6) & 63];
        }
    }
}

void addPicture(std::string& text, const char* key, const std::vector<unsigned char>& grey) {
    text += key;
    text += '"';
    appendBase64(text, grey);
    text += '"';
}

}  // namespace

std::string pageText(const PageParts& parts, std::int64_t invisible, std::int64_t pictures) {
    std::string text;
    text.reserve((parts.img.size() + (parts.imgf ? parts.imgf->size() : 0)) / 3 * 4 + 4096);
    // The keys in the order a JSON object keeps them: sorted.
    text += "{\"alist\":";
    text += jsonText(parts.alist);
    addPicture(text, ",\"img\":", parts.img);
    if (parts.imgf) {
        addPicture(text, ",\"imgf\":", *parts.imgf);
    }
    text += ",\"lines\":";
    // Already JSON text, so it goes in unquoted.
    text += parts.lines;
    text += ",\"ops\":";
    // Two numbers in braces make an array, such as [3,2].
    text += jsonText(nlohmann::json{invisible, pictures});
    text += ",\"text\":";
    appendString(text, parts.text);
    text += '}';
    return text;
}

}  // namespace reader::paper
