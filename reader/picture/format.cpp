/*
 * Tells a picture's format from fixed bytes at or near its start, without checking that the rest
 * is sound.
 */
#include "picture/format.h"

#include <cstring>
#include <string_view>

namespace reader::pixels {

namespace {

// Content too short for the signature is no match, and nothing past its end is read.
bool startsWith(Content content, std::string_view bytes, std::size_t at = 0) {
    return content.size() >= at + bytes.size() && std::memcmp(content.data() + at, bytes.data(), bytes.size()) == 0;
}

}  // namespace

Format formatOf(Content content) {
    using namespace std::string_view_literals;
    if (startsWith(content, "\xff\xd8\xff"sv)) return Format::jpeg;
    if (startsWith(content, "\x89PNG\r\n\x1a\n"sv)) return Format::png;
    if (startsWith(content, "GIF87a"sv) || startsWith(content, "GIF89a"sv)) return Format::gif;
    if (startsWith(content, "RIFF"sv) && startsWith(content, "WEBP"sv, 8)) return Format::webp;
    // The sv suffix keeps the zero bytes, so all four bytes are compared.
    if (startsWith(content, "II*\0"sv) || startsWith(content, "MM\0*"sv) || startsWith(content, "II+\0"sv) ||
        startsWith(content, "MM\0+"sv))
        return Format::tiff;
    // Bytes 0 to 3 are skipped, and no brand after "ftyp" is looked at.
    if (startsWith(content, "ftyp"sv, 4)) return Format::heif;
    return Format::none;
}

}  // namespace reader::pixels
