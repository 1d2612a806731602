/*
 * Looks up single integer tags in the first directory of a TIFF structure, for an Exif block's
 * orientation and a TIFF file's size. Both lookups go the same way: readOrder settles the byte
 * order, findEntry finds the tag's 12 bytes, and integerValue decodes them. The plain reads check
 * no bounds, so each relies on a check made earlier on that path.
 */
#include "picture/exif.h"

#include <algorithm>
#include <cstddef>

namespace reader::pixels {

namespace {

constexpr std::uint16_t orientationTag = 0x0112;

// The Exif block's TIFF structure, read with its own byte order and never past its end.
class Tiff final {
public:
    explicit Tiff(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}

    // Must succeed before anything else is read: it sets the byte order, and its 8-byte minimum
    // covers the directory offset that findEntry reads at 4.
    bool readOrder() {
        if (bytes_.size() < 8) return false;
        if (bytes_[0] == 'I' && bytes_[1] == 'I') little_ = true;
        else if (bytes_[0] == 'M' && bytes_[1] == 'M') little_ = false;
        else return false;
        return u16(2) == 42;
    }

    // Subtracting after the first comparison cannot wrap, whereas `at + length` could.
    bool fits(std::size_t at, std::size_t length) const { return at <= bytes_.size() && length <= bytes_.size() - at; }

    std::uint16_t u16(std::size_t at) const {
        return little_ ? bytes_[at] | bytes_[at + 1] << 8 : bytes_[at] << 8 | bytes_[at + 1];
    }

    std::uint32_t u32(std::size_t at) const {
        // Widened before the shift, since a 16-bit value would be promoted to a signed int and its
        // top bit shifted into the sign.
        return little_ ? std::uint32_t{u16(at)} | std::uint32_t{u16(at + 2)} << 16
                       : std::uint32_t{u16(at)} << 16 | std::uint32_t{u16(at + 2)};
    }

private:
    std::span<const std::uint8_t> bytes_;
    bool little_ = false;
};

// An entry's value when it is one integer of the four integer types.
std::optional<std::int64_t> integerValue(const Tiff& tiff, std::size_t entry) {
    // An entry holds the tag at 0, the type at 2, the count at 4 and the value at 8. The caller
    // has made sure that all 12 bytes are there.
    const std::uint16_t type = tiff.u16(entry + 2);
    if (tiff.u32(entry + 4) < 1) return std::nullopt;
    const std::size_t value = entry + 8;
    switch (type) {
    case 3:  // SHORT
        // A short fills the first two bytes of the field in either byte order. Big-endian 00 06 00
        // 00 is 6 here, but would be 393216 if read as a long.
        return tiff.u16(value);
    case 4:  // LONG
        return tiff.u32(value);
    case 8:  // SSHORT
        // The cast brings back the sign: 0xffff becomes -1, not 65535.
        return static_cast<std::int16_t>(tiff.u16(value));
    case 9:  // SLONG
        return static_cast<std::int32_t>(tiff.u32(value));
    default:
        return std::nullopt;
    }
}

// The first directory's entry for `tag`, as the offset of its 12 bytes.
std::optional<std::size_t> findEntry(const Tiff& tiff, std::uint16_t tag) {
    const std::size_t directory = tiff.u32(4);
    if (!tiff.fits(directory, 2)) return std::nullopt;
    const std::size_t entries = tiff.u16(directory);
    for (std::size_t i = 0; i < entries; ++i) {
        const std::size_t entry = directory + 2 + 12 * i;
        // The entry count comes from the file, so each entry is checked before it is read; a
        // directory cut short ends the search.
        if (!tiff.fits(entry, 12)) return std::nullopt;
        if (tiff.u16(entry) == tag) return entry;
    }
    return std::nullopt;
}

}  // namespace

std::optional<std::int64_t> exifOrientation(std::span<const std::uint8_t> block) {
    static constexpr std::uint8_t marker[] = {'E', 'x', 'i', 'f', 0, 0};
    // Offsets inside the block count from the byte-order mark, so the marker has to go first.
    if (block.size() >= sizeof marker && std::equal(marker, marker + sizeof marker, block.begin()))
        block = block.subspan(sizeof marker);
    Tiff tiff(block);
    if (!tiff.readOrder()) return std::nullopt;
    const std::optional<std::size_t> entry = findEntry(tiff, orientationTag);
    return entry ? integerValue(tiff, *entry) : std::nullopt;
}

std::optional<StoredSize> tiffSize(std::span<const std::uint8_t> file) {
    Tiff tiff(file);
    if (!tiff.readOrder()) return std::nullopt;
    const std::optional<std::size_t> width = findEntry(tiff, 256);
    const std::optional<std::size_t> height = findEntry(tiff, 257);
    if (!width || !height) return std::nullopt;
    // The range is not checked here: zero, or a negative number from a signed type, is passed on.
    const std::optional<std::int64_t> w = integerValue(tiff, *width);
    const std::optional<std::int64_t> h = integerValue(tiff, *height);
    if (!w || !h) return std::nullopt;
    return StoredSize{*w, *h};
}

}  // namespace reader::pixels
