/*
 * Decodes plain TIFF files from memory with libtiff and places them on a canvas as 8-bit RGB.
 * tiffPicture first looks at the layout and returns nothing for one it does not handle, then has
 * the header admitted, and only after that allocates and decodes. Samples that are already 8-bit
 * RGB without a profile may be read straight into the canvas. Otherwise rows are read in bands
 * into two alternating buffers, and a Handoff converts and places each band while the next is
 * read.
 */
#include "picture/tiffpicture.h"

#include <tiffio.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

#include "picture/colour.h"
#include "picture/handoff.h"
#include "picture/header.h"

namespace reader::pixels {

namespace {

// libtiff reads the content through these, never past its end.
struct Source final {
    Content content;
    toff_t at = 0;
};

tsize_t readBytes(thandle_t handle, tdata_t into, tsize_t length) {
    Source& source = *static_cast<Source*>(handle);
    // A seek may have gone past the end, and then nothing is left. With 100 bytes of content at
    // position 90, a request for 20 gets 10; libtiff takes the short count as the end of the data.
    const toff_t left = source.at < source.content.size() ? source.content.size() - source.at : 0;
    const toff_t count = std::min<toff_t>(left, static_cast<toff_t>(length));
    std::memcpy(into, source.content.data() + source.at, count);
    source.at += count;
    return static_cast<tsize_t>(count);
}

tsize_t writeNothing(thandle_t, tdata_t, tsize_t) { return -1; }

toff_t seekTo(thandle_t handle, toff_t offset, int whence) {
    Source& source = *static_cast<Source*>(handle);
    // The offset is unsigned, so a step backwards arrives as a huge number and the sum wraps round
    // to the right place.
    const toff_t base = whence == SEEK_CUR ? source.at : whence == SEEK_END ? source.content.size() : 0;
    source.at = base + offset;
    return source.at;
}

int closeNothing(thandle_t) { return 0; }
toff_t sizeOf(thandle_t handle) { return static_cast<Source*>(handle)->content.size(); }

// The content is already in memory, so libtiff takes the strips from it as from a mapped file,
// without a copy of each; it only reads them.
int mapContent(thandle_t handle, tdata_t* base, toff_t* size) {
    const Content content = static_cast<Source*>(handle)->content;
    *base = const_cast<std::uint8_t*>(content.data());
    *size = content.size();
    // Tells libtiff that the mapping succeeded; 0 would send it back to readBytes.
    return 1;
}

void unmapNothing(thandle_t, tdata_t, toff_t) {}

struct Opened final {
    TIFF* tiff;
    ~Opened() { if (tiff) TIFFClose(tiff); }
};

template <typename Value>
Value field(TIFF* tiff, ttag_t tag, Value otherwise) {
    // libtiff writes through this pointer without knowing its type, so Value must be exactly the
    // type it uses for the tag: 16 bits for most here, 32 for width and length.
    Value value{};
    return TIFFGetFieldDefaulted(tiff, tag, &value) == 1 ? value : otherwise;
}

std::optional<ColourMatch> colourMatch(TIFF* tiff, int channels, bool deep) {
    std::uint32_t length = 0;
    void* profile = nullptr;
    // Without a profile there is no match, and the samples are taken as sRGB already.
    if (TIFFGetField(tiff, TIFFTAG_ICCPROFILE, &length, &profile) != 1 || !profile) return std::nullopt;
    return ColourMatch::fromProfile({static_cast<const std::uint8_t*>(profile), length},
                                    {.channels = channels, .deep = deep});
}

// Pixels decoded at a time: enough for the matching to be shared out over a few threads.
constexpr std::int64_t bandPixels = 1 << 18;

}  // namespace

std::optional<Canvas> tiffPicture(Content content) {
    // Nothing of libtiff's reaches standard error.
    TIFFSetErrorHandler(nullptr);
    TIFFSetWarningHandler(nullptr);
    Source source{content};
    // Must be declared after source, so that TIFFClose runs while the handle it was given still
    // exists.
    const Opened opened{TIFFClientOpen("picture", "r", &source, readBytes, writeNothing, seekTo, closeNothing, sizeOf,
                                       mapContent, unmapNothing)};
    TIFF* tiff = opened.tiff;
    if (!tiff) return std::nullopt;

    // 0xffff equals neither accepted kind, so a file without this tag is left to libvips.
    const auto photometric = field<std::uint16_t>(tiff, TIFFTAG_PHOTOMETRIC, 0xffff);
    const auto samples = field<std::uint16_t>(tiff, TIFFTAG_SAMPLESPERPIXEL, 0);
    const auto bits = field<std::uint16_t>(tiff, TIFFTAG_BITSPERSAMPLE, 0);
    const bool grey = photometric == PHOTOMETRIC_MINISBLACK && samples == 1;
    const bool rgb = photometric == PHOTOMETRIC_RGB && samples == 3;
    if ((!grey && !rgb) || (bits != 8 && bits != 16) || TIFFIsTiled(tiff) ||
        field<std::uint16_t>(tiff, TIFFTAG_PLANARCONFIG, 0) != PLANARCONFIG_CONTIG ||
        field<std::uint16_t>(tiff, TIFFTAG_SAMPLEFORMAT, 0) != SAMPLEFORMAT_UINT)
        return std::nullopt;

    const Header header{TIFFNumberOfDirectories(tiff), field<std::uint32_t>(tiff, TIFFTAG_IMAGEWIDTH, 0),
                        field<std::uint32_t>(tiff, TIFFTAG_IMAGELENGTH, 0),
                        field<std::uint16_t>(tiff, TIFFTAG_ORIENTATION, ORIENTATION_TOPLEFT)};
    // Comes before the canvas and bands, whose memory grows with the width and height.
    admit(header);

    const bool deep = bits == 16;
    const std::optional<ColourMatch> match = colourMatch(tiff, samples, deep);
    const std::size_t rowBytes = static_cast<std::size_t>(header.width) * samples * (deep ? 2 : 1);
    // TIFFReadScanline writes a whole row of libtiff's own size; were it larger than rowBytes, it
    // would run past the buffer.
    if (static_cast<std::size_t>(TIFFScanlineSize64(tiff)) != rowBytes) return std::nullopt;
    // Every return of nothing has to stand above this call, since libvips could no longer take
    // over after it.
    openNoMore();  // libtiff reads this picture: libvips will not be needed

    Canvas canvas(header.width, header.height, header.orientation);
    // A row that cannot be had is the end of the data: nothing to show before the first row.
    std::int64_t rowsRead = 0;
    const auto read = [&](std::uint8_t* into, std::int64_t y) {
        if (TIFFReadScanline(tiff, into, static_cast<std::uint32_t>(y), 0) != 1) {
            if (rowsRead == 0) unreadable();
            incomplete();
        }
        ++rowsRead;
    };
    if (rgb && !deep && !match && canvas.rowInPlace(0)) {
        for (std::int64_t y = 0; y < header.height; ++y) read(canvas.rowInPlace(y), y);
        return canvas;
    }

    // A picture 2000 wide gets 262144 / 2000 = 131 rows a band; at 60000 the quotient is 4, so the
    // minimum of 16 applies.
    const std::int64_t band = std::max<std::int64_t>(16, bandPixels / header.width);
    std::array<std::vector<std::uint8_t>, 2> bands{std::vector<std::uint8_t>(rowBytes * band),
                                                   std::vector<std::uint8_t>(rowBytes * band)};
    // All bands share this one buffer, so they must be converted one after another.
    std::vector<std::uint8_t> srgb(3 * header.width * band);
    const std::int64_t values = header.width * samples;
    // Matching, narrowing and turning cost as much as decoding, so they run beside it.
    Handoff handoff([&](int buffer, std::int64_t y, std::int64_t rows) {
        const std::uint8_t* first = bands[buffer].data();
        if (match) {
            match->toSrgb(first, srgb.data(), rows * header.width);
        } else {
            for (std::int64_t r = 0; r < rows; ++r) {
                const std::uint8_t* row = first + r * rowBytes;
                std::uint8_t* out = srgb.data() + r * 3 * header.width;
                for (std::int64_t i = 0; i < values; ++i) {
                    std::uint32_t value = row[i];
                    if (deep) {
                        std::uint16_t sample;
                        // Copied because a byte buffer promises no alignment for 16-bit values;
                        // libtiff has already put them in the machine's byte order.
                        std::memcpy(&sample, row + 2 * i, 2);
                        // Scales with rounding: 65535 gives 255, 32768 gives 128, and 128 gives 0
                        // where 129 gives 1.
                        value = (sample * 255u + 32767u) / 65535u;
                    }
                    if (grey) {
                        out[3 * i] = out[3 * i + 1] = out[3 * i + 2] = static_cast<std::uint8_t>(value);
                    } else {
                        out[i] = static_cast<std::uint8_t>(value);
                    }
                }
            }
        }
        canvas.place(0, y, header.width, rows, srgb.data(), 3 * header.width);
    });
    int buffer = 0;
    for (std::int64_t y = 0; y < header.height; y += band, buffer ^= 1) {
        // The last band may be shorter: 300 rows in bands of 131 go as 131, 131 and 38.
        const std::int64_t count = std::min(band, header.height - y);
        for (std::int64_t r = 0; r < count; ++r) read(bands[buffer].data() + r * rowBytes, y + r);
        handoff.hand(buffer, y, count);
    }
    // The worker uses the canvas and the local buffers, so it must be done before they are
    // returned or destroyed.
    handoff.finish();
    return canvas;
}

}  // namespace reader::pixels
