/*
 * Builds picture files in memory for the tests: some encoded by libvips, some put together byte by
 * byte, and some made by patching a finished file. The libvips path wraps raw samples as an image,
 * passes it through a chain of operations that each replace the held image, and copies the encoded
 * buffer into a Bytes. The patching functions take a file by const reference and return a changed
 * copy, so one encoded file can serve several cases. PNG and Exif numbers are written big-endian
 * through the small append helpers, while the TIFF functions write little-endian. Failures of
 * libvips and unsuitable input that is detected are thrown as std::runtime_error.
 */
#include "fixtures.h"

#include <vips/vips.h>
#include <zlib.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>

namespace reader::testing {

namespace {

// Owns one libvips image.
struct Held final {
    VipsImage* image = nullptr;
    ~Held() { if (image) g_object_unref(image); }
    // Takes over the caller's reference to next. The old image can be released at once because a
    // libvips operation's output keeps its own reference to its input.
    void replace(VipsImage* next) {
        if (image) g_object_unref(image);
        image = next;
    }
};

// Takes a libvips return code, where nonzero means failure, or a negated pointer, so both styles
// of result go through one test.
void check(int failed, const char* what) {
    if (failed) throw std::runtime_error(std::string(what) + ": " + vips_error_buffer());
}

// Overwrites four bytes in place, highest first, so 0x01020304 is stored as 1, 2, 3, 4. The caller
// must make sure that at + 3 lies inside the buffer.
void put32(Bytes& bytes, std::size_t at, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<std::uint8_t>(value >> (24 - 8 * i));
}

void append32(Bytes& bytes, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<std::uint8_t>(value >> (24 - 8 * i)));
}

void append16(Bytes& bytes, std::uint16_t value) {
    bytes.push_back(static_cast<std::uint8_t>(value >> 8));
    bytes.push_back(static_cast<std::uint8_t>(value));
}

// Makes a zlib stream, the form PNG image data takes. The buffer starts at the worst-case size,
// compress sets size to the bytes used, and the resize drops the rest.
Bytes compressed(const Bytes& raw) {
    uLongf size = compressBound(raw.size());
    Bytes out(size);
    compress(out.data(), &size, raw.data(), raw.size());
    out.resize(size);
    return out;
}

const Bytes pngSignature{0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};

}  // namespace

// The static local runs its initialiser once, even with several threads. If it throws, the flag
// stays unset and the next call tries again.
void startVips() {
    static const bool started = [] {
        if (VIPS_INIT("picture-tests") != 0) throw std::runtime_error("libvips did not start");
        return true;
    }();
    (void)started;
}

// The length of sample sets the number of bands, so {90, 0} makes a grey picture with alpha.
Pixels Pixels::filled(int width, int height, std::vector<std::uint8_t> sample) {
    Pixels pixels{width, height, static_cast<int>(sample.size()), {}};
    for (int i = 0; i < width * height; ++i) pixels.samples.insert(pixels.samples.end(), sample.begin(), sample.end());
    return pixels;
}

Bytes encode(const Pixels& pixels, const std::string& format, const Storing& storing) {
    startVips();
    Held held;
    // libvips copies the samples, so the image doesn't depend on the lifetime of pixels. The
    // sample count must match width * height * bands.
    held.image = vips_image_new_from_memory_copy(pixels.samples.data(), pixels.samples.size(), pixels.width,
                                                 pixels.height, pixels.bands, VIPS_FORMAT_UCHAR);
    check(!held.image, "picture");
    const bool grey = pixels.bands < 3;
    VipsInterpretation interpretation = storing.cmyk ? VIPS_INTERPRETATION_CMYK
                                        : grey       ? VIPS_INTERPRETATION_B_W
                                                     : VIPS_INTERPRETATION_sRGB;
    VipsImage* next = nullptr;
    if (storing.deep) {
        // 255 becomes 65535, so that the picture is the same at either depth.
        check(vips_linear1(held.image, &next, 257.0, 0.0, "uchar", FALSE, nullptr), "deepen");
        held.replace(next);
        // vips_linear1 gives float samples here, so they are cast to whole 16-bit numbers: 128
        // becomes 32896, which is 0x8080.
        check(vips_cast(held.image, &next, VIPS_FORMAT_USHORT, nullptr), "cast");
        held.replace(next);
        interpretation = grey ? VIPS_INTERPRETATION_GREY16 : VIPS_INTERPRETATION_RGB16;
    }
    // The copy is an image that belongs to this function alone, which libvips requires before
    // metadata is set on it as below.
    check(vips_copy(held.image, &next, "interpretation", interpretation, nullptr), "copy");
    held.replace(next);
    // The optional tells "no tag" from a tag of 0, so values outside 1 to 8 can be stored too.
    if (storing.orientation) vips_image_set_int(held.image, VIPS_META_ORIENTATION, *storing.orientation);
    // Only attaches the profile; the samples are not converted, since they are taken to be Display
    // P3 values already.
    if (storing.p3) {
        const Bytes profile = p3Profile();
        vips_image_set_blob_copy(held.image, VIPS_META_ICC_NAME, profile.data(), profile.size());
    }
    // The rows of all pages lie one below the other, so 6 rows in 3 pages give a page height of 2.
    // The height should be a multiple of the page count.
    if (storing.pages > 1) vips_image_set_int(held.image, VIPS_META_PAGE_HEIGHT, pixels.height / storing.pages);
    void* buffer = nullptr;
    std::size_t length = 0;
    check(vips_image_write_to_buffer(held.image, format.c_str(), &buffer, &length, nullptr), format.c_str());
    // The bytes are copied out before g_free, as libvips allocated the buffer and hands it to the
    // caller.
    Bytes bytes(static_cast<std::uint8_t*>(buffer), static_cast<std::uint8_t*>(buffer) + length);
    g_free(buffer);
    return bytes;
}

Bytes p3Profile() {
    startVips();
    VipsBlob* blob = nullptr;
    check(vips_profile_load("p3", &blob, nullptr), "p3");
    std::size_t length = 0;
    const auto* data = static_cast<const std::uint8_t*>(vips_blob_get(blob, &length));
    Bytes profile(data, data + length);
    // A VipsBlob is a VipsArea underneath, hence the cast. The data belongs to the blob, so this
    // must follow the copy into profile.
    vips_area_unref(reinterpret_cast<VipsArea*>(blob));
    return profile;
}

// Converts a single pixel, which gives the tests an expected value that doesn't come from the
// reader being tested.
std::vector<int> srgbOfP3(const std::vector<std::uint8_t>& p3) {
    startVips();
    Held held;
    held.image = vips_image_new_from_memory_copy(p3.data(), p3.size(), 1, 1, 3, VIPS_FORMAT_UCHAR);
    check(!held.image, "colour");
    VipsImage* next = nullptr;
    // The pixel is made from bare samples and carries no profile, so the input profile is named
    // and the embedded one is turned off.
    check(vips_icc_transform(held.image, &next, "srgb", "input_profile", "p3", "embedded", FALSE, "intent",
                             VIPS_INTENT_PERCEPTUAL, nullptr),
          "colour matching");
    held.replace(next);
    std::size_t length = 0;
    auto* samples = static_cast<std::uint8_t*>(vips_image_write_to_memory(held.image, &length));
    // One pixel of three 8-bit bands is exactly 3 bytes; another length would mean a different
    // depth or band count, and the copy below would misread it.
    check(!samples || length != 3, "colour matching");
    std::vector<int> srgb(samples, samples + 3);
    g_free(samples);
    return srgb;
}

// The length field counts the data alone, while the CRC covers type and data but not the length.
// The type must be four characters long.
Bytes pngChunk(const std::string& type, const Bytes& data) {
    Bytes chunk;
    append32(chunk, static_cast<std::uint32_t>(data.size()));
    chunk.insert(chunk.end(), type.begin(), type.end());
    chunk.insert(chunk.end(), data.begin(), data.end());
    append32(chunk, crc32(0, chunk.data() + 4, static_cast<uInt>(chunk.size() - 4)));
    return chunk;
}

Bytes withPngChunkAfterHeader(const Bytes& png, const Bytes& chunk) {
    // The signature, then IHDR: 4 length, 4 type, 13 data, 4 CRC.
    const std::size_t afterHeader = 8 + 25;
    Bytes out(png.begin(), png.begin() + afterHeader);
    out.insert(out.end(), chunk.begin(), chunk.end());
    out.insert(out.end(), png.begin() + afterHeader, png.end());
    return out;
}

// Changes only the header and leaves the image data as it was. Width lies at 8 + 4 + 4 = 16 and
// height at 20; the CRC at 29 is computed again over the 17 bytes of type and data, or a decoder
// would reject the header before looking at the size.
Bytes withPngSize(const Bytes& png, std::uint32_t width, std::uint32_t height) {
    Bytes out = png;
    put32(out, 16, width);
    put32(out, 20, height);
    put32(out, 29, crc32(0, out.data() + 12, 17));
    return out;
}

Bytes withTiffSize(const Bytes& tiff, std::uint32_t width, std::uint32_t height) {
    if (tiff.size() < 8 || tiff[0] != 'I') throw std::runtime_error("not a little-endian TIFF");
    const auto u16 = [&](std::size_t at) { return std::uint32_t{tiff[at]} | std::uint32_t{tiff[at + 1]} << 8; };
    // Bytes 4 to 7 hold the offset of the first directory, which may lie anywhere in the file.
    const std::size_t directory = u16(4) | u16(6) << 16;
    Bytes out = tiff;
    for (std::size_t i = 0, entries = u16(directory); i < entries; ++i) {
        // A directory is a 2-byte entry count followed by entries of 12 bytes: tag, type, count
        // and value.
        const std::size_t entry = directory + 2 + 12 * i;
        const std::uint32_t tag = u16(entry);
        // 256 is the width tag and 257 the height tag.
        if (tag != 256 && tag != 257) continue;
        const std::uint32_t value = tag == 256 ? width : height;
        // Everything after the tag is replaced: type 4 (LONG), count 1, then the value, lowest
        // byte first. The type has to change as well, since a SHORT could not hold 70000, stored
        // here as 0x70, 0x11, 1, 0.
        const std::uint8_t bytes[] = {4, 0, 1, 0, 0, 0, static_cast<std::uint8_t>(value), static_cast<std::uint8_t>(value >> 8),
                                      static_cast<std::uint8_t>(value >> 16), static_cast<std::uint8_t>(value >> 24)};
        std::copy(std::begin(bytes), std::end(bytes), out.begin() + static_cast<std::ptrdiff_t>(entry + 2));
    }
    return out;
}

Bytes withJpegSize(const Bytes& jpeg, std::uint16_t width, std::uint16_t height) {
    Bytes out = jpeg;
    // Starts after the 2-byte start-of-image marker and goes from segment to segment. The bound
    // keeps at + 8, the last byte written below, inside the file.
    for (std::size_t at = 2; at + 9 < out.size();) {
        if (out[at] != 0xff) break;
        const int marker = out[at + 1];
        const std::size_t length = std::size_t{out[at + 2]} << 8 | out[at + 3];
        // Baseline, extended sequential and progressive frame headers share one layout: marker,
        // length, one byte of precision, then height before width.
        if (marker >= 0xc0 && marker <= 0xc2) {
            out[at + 5] = static_cast<std::uint8_t>(height >> 8);
            out[at + 6] = static_cast<std::uint8_t>(height);
            out[at + 7] = static_cast<std::uint8_t>(width >> 8);
            out[at + 8] = static_cast<std::uint8_t>(width);
            return out;
        }
        // The stored length includes its own two bytes but not the marker, so a length of 16 means
        // a step of 18.
        at += 2 + length;
    }
    throw std::runtime_error("no frame header in the JPEG");
}

Bytes withLastScanRepeated(const Bytes& jpeg, int times) {
    const Bytes sos{0xff, 0xda};
    // Compressed data puts a zero after each 0xff byte, so this pair can't occur inside a scan's
    // data, and the last match is the last scan's header.
    const auto scan = std::find_end(jpeg.begin(), jpeg.end(), sos.begin(), sos.end());
    if (scan == jpeg.end() || jpeg.size() < 2) throw std::runtime_error("no scan in the JPEG");
    const auto end = jpeg.end() - 2;  // the end-of-image marker
    Bytes out(jpeg.begin(), end);
    // Header and data are repeated together, each copy being a complete scan: times = 2 leaves the
    // last scan in the file three times.
    for (int i = 0; i < times; ++i) out.insert(out.end(), scan, end);
    out.insert(out.end(), end, jpeg.end());
    return out;
}

Bytes exifOrientation(std::int64_t value, int type) {
    Bytes tiff{'M', 'M', 0, 42};
    // The directory follows the 8-byte header directly and holds one entry, the orientation tag
    // 0x0112.
    append32(tiff, 8);
    append16(tiff, 1);
    append16(tiff, 0x0112);
    append16(tiff, static_cast<std::uint16_t>(type));
    append32(tiff, 1);
    if (type == 4) {
        append32(tiff, static_cast<std::uint32_t>(value));
    } else {
        // A 2-byte value sits at the front of the 4-byte field, with padding after it. A value of
        // -1 becomes 0xff, 0xff.
        append16(tiff, static_cast<std::uint16_t>(value));
        append16(tiff, 0);
    }
    append32(tiff, 0);
    return tiff;
}

Bytes withJpegExif(const Bytes& jpeg, const Bytes& exif) {
    Bytes segment{0xff, 0xe1};
    // The length counts itself, the 6-byte marker and the block: 2 + 6 + 26 = 34 for a block from
    // exifOrientation. The sum must fit in 16 bits.
    append16(segment, static_cast<std::uint16_t>(2 + 6 + exif.size()));
    const char marker[] = {'E', 'x', 'i', 'f', 0, 0};
    segment.insert(segment.end(), marker, marker + 6);
    segment.insert(segment.end(), exif.begin(), exif.end());
    // The segment goes right after the start-of-image marker, ahead of all other segments.
    Bytes out(jpeg.begin(), jpeg.begin() + 2);
    out.insert(out.end(), segment.begin(), segment.end());
    out.insert(out.end(), jpeg.begin() + 2, jpeg.end());
    return out;
}

Bytes animatedPng(int frames, bool defaultIsFrame, std::uint32_t width, std::uint32_t height) {
    const auto solid = [&](std::uint8_t red) {
        Bytes raw;
        for (std::uint32_t y = 0; y < height; ++y) {
            // Each PNG row begins with its filter type; 0 means the samples are stored unfiltered.
            raw.push_back(0);
            for (std::uint32_t x = 0; x < width; ++x) raw.insert(raw.end(), {red, 0, 0});
        }
        return compressed(raw);
    };
    // The frame covers the whole canvas at offset 0, 0 and is shown for 1/10 second.
    const auto frameControl = [&](std::uint32_t sequence) {
        Bytes data;
        append32(data, sequence);
        append32(data, width);
        append32(data, height);
        append32(data, 0);
        append32(data, 0);
        append16(data, 1);
        append16(data, 10);
        data.push_back(0);
        data.push_back(0);
        return pngChunk("fcTL", data);
    };
    Bytes out = pngSignature;
    Bytes header;
    append32(header, width);
    append32(header, height);
    // 8 bits a sample, colour type 2 (RGB), no interlacing.
    header.insert(header.end(), {8, 2, 0, 0, 0});
    const auto add = [&](const Bytes& chunk) { out.insert(out.end(), chunk.begin(), chunk.end()); };
    add(pngChunk("IHDR", header));
    Bytes control;
    append32(control, static_cast<std::uint32_t>(frames));
    append32(control, 0);
    add(pngChunk("acTL", control));
    // Frame controls and frame data share one run of numbers. Two frames with the default image as
    // the first give fcTL 0, IDAT, fcTL 1, fdAT 2; otherwise IDAT, fcTL 0, fdAT 1, fcTL 2, fdAT 3.
    std::uint32_t sequence = 0;
    // A frame control before IDAT is what makes the default image part of the animation.
    if (defaultIsFrame) add(frameControl(sequence++));
    add(pngChunk("IDAT", solid(255)));
    for (int frame = defaultIsFrame ? 1 : 0; frame < frames; ++frame) {
        add(frameControl(sequence++));
        Bytes data;
        append32(data, sequence++);
        // The default image has red 255 and later frames start at 100 or 101, so a test can tell
        // from the colour which picture was read.
        const Bytes pixels = solid(static_cast<std::uint8_t>(100 + frame));
        data.insert(data.end(), pixels.begin(), pixels.end());
        add(pngChunk("fdAT", data));
    }
    add(pngChunk("IEND", {}));
    return out;
}

Bytes tiffWithDirectoryFirst(const Pixels& rgb, int rowsPerStrip) {
    const auto add16 = [](Bytes& out, std::uint32_t value) {
        out.insert(out.end(), {static_cast<std::uint8_t>(value), static_cast<std::uint8_t>(value >> 8)});
    };
    const auto add32 = [&](Bytes& out, std::uint32_t value) {
        add16(out, value & 0xffff);
        add16(out, value >> 16);
    };
    // Rounds up, so 5 rows in strips of 2 make 3 strips.
    const std::uint32_t strips = (rgb.height + rowsPerStrip - 1) / rowsPerStrip;
    // Must equal the number of entry calls below, because the offsets that follow are derived from
    // it.
    const std::uint32_t entries = 9;
    // The parts lie in this order: header, directory, bit depths, strip offsets, strip sizes,
    // pixels. With 3 strips they start at 122, 128, 140 and 152 after the directory.
    const std::uint32_t bitsAt = 8 + 2 + 12 * entries + 4;
    const std::uint32_t offsetsAt = bitsAt + 6;
    const std::uint32_t countsAt = offsetsAt + 4 * strips;
    const std::uint32_t pixelsAt = countsAt + 4 * strips;
    const std::uint32_t stripBytes = 3 * rgb.width * rowsPerStrip;
    Bytes out{'I', 'I', 42, 0};
    add32(out, 8);
    add16(out, entries);
    const auto entry = [&](std::uint32_t tag, std::uint32_t type, std::uint32_t count, std::uint32_t value) {
        add16(out, tag);
        add16(out, type);
        add32(out, count);
        if (type == 3 && count == 1) {
            add16(out, value);
            add16(out, 0);
        } else {
            add32(out, value);
        }
    };
    entry(256, 4, 1, rgb.width);
    entry(257, 4, 1, rgb.height);
    entry(258, 3, 3, bitsAt);
    entry(259, 3, 1, 1);
    entry(262, 3, 1, 2);
    // A single LONG fits in the entry's own value field, so with one strip the value itself goes
    // there instead of the place of an array. The arrays are still written below, which keeps
    // pixelsAt right in both cases.
    entry(273, 4, strips, strips == 1 ? pixelsAt : offsetsAt);
    entry(277, 3, 1, 3);
    entry(278, 4, 1, rowsPerStrip);
    entry(279, 4, strips, strips == 1 ? static_cast<std::uint32_t>(rgb.samples.size()) : countsAt);
    add32(out, 0);
    for (int i = 0; i < 3; ++i) add16(out, 8);
    for (std::uint32_t i = 0; i < strips; ++i) add32(out, pixelsAt + i * stripBytes);
    // The last strip may be shorter: 5 rows of 4 pixels in strips of 2 rows give 24, 24 and 12
    // bytes.
    for (std::uint32_t i = 0; i < strips; ++i)
        add32(out, std::min<std::uint32_t>(stripBytes, static_cast<std::uint32_t>(rgb.samples.size()) - i * stripBytes));
    out.insert(out.end(), rgb.samples.begin(), rgb.samples.end());
    return out;
}

// A count beyond the end gives the whole file.
Bytes firstBytes(const Bytes& bytes, std::size_t count) {
    return Bytes(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(std::min(count, bytes.size())));
}

}  // namespace reader::testing
