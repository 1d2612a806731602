#include "picture/pngpicture.h"

#include <png.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <limits>
#include <optional>
#include <vector>

#include "picture/apng.h"
#include "picture/colour.h"
#include "picture/exif.h"
#include "picture/handoff.h"
#include "picture/header.h"

namespace reader::pixels {

namespace {

// Where libpng reads from, and how far the reading got.
struct Source final {
    Content content;
    std::size_t at = 0;
    bool decoding = false;
};

// libpng's errors end the process: before the image data the file is no picture to show; once
// rows have come, the decoder has shown part of one and the rest is missing or damaged.
[[noreturn]] void fail(png_structp png, png_const_charp) {
    if (static_cast<Source*>(png_get_error_ptr(png))->decoding) incomplete();
    unreadable();
}

void ignore(png_structp, png_const_charp) {}

void readBytes(png_structp png, png_bytep into, std::size_t length) {
    Source& source = *static_cast<Source*>(png_get_io_ptr(png));
    if (length > source.content.size() - source.at) png_error(png, "cut short");
    std::memcpy(into, source.content.data() + source.at, length);
    source.at += length;
}

struct Reading final {
    png_structp png = nullptr;
    png_infop info = nullptr;
    ~Reading() { png_destroy_read_struct(&png, &info, nullptr); }
};

std::int64_t orientation(png_structp png, png_infop info) {
    png_uint_32 length = 0;
    png_bytep exif = nullptr;
    if (!png_get_eXIf_1(png, info, &length, &exif)) return 1;
    return exifOrientation({exif, length}).value_or(1);
}

std::optional<ColourMatch> colourMatch(png_structp png, png_infop info, ColourMatch::Layout layout) {
    png_charp name = nullptr;
    int compression = 0;
    png_bytep profile = nullptr;
    png_uint_32 length = 0;
    if (!png_get_iCCP(png, info, &name, &compression, &profile, &length)) return std::nullopt;
    return ColourMatch::fromProfile({profile, length}, layout);
}

// On the sRGB values themselves, as a bitmap in sRGB blends, not in linear light. The samples
// come in the machine's order (libpng was asked for it); the full alpha is a constant, so that
// the division becomes a multiplication.
template <typename Sample>
void layOnWhite(std::uint8_t* rgb, const std::uint8_t* pixels, std::size_t pixelSize, std::size_t alphaAt,
                std::int64_t count) {
    constexpr std::uint32_t opaque = std::numeric_limits<Sample>::max();
    for (std::int64_t i = 0; i < count; ++i, rgb += 3, pixels += pixelSize) {
        Sample sample;
        std::memcpy(&sample, pixels + alphaAt, sizeof sample);
        const std::uint32_t alpha = sample;
        const std::uint32_t white = 255 * (opaque - alpha) + opaque / 2;
        for (int c = 0; c < 3; ++c) rgb[c] = static_cast<std::uint8_t>((rgb[c] * alpha + white) / opaque);
    }
}

// The same for 8-bit RGBA, in one pass from the decoded pixels: the most common case by far.
void rgbaOnWhite(std::uint8_t* rgb, const std::uint8_t* rgba, std::int64_t count) {
    for (std::int64_t i = 0; i < count; ++i, rgb += 3, rgba += 4) {
        const std::uint32_t alpha = rgba[3];
        const std::uint32_t white = 255 * (255 - alpha) + 127;
        for (int c = 0; c < 3; ++c) rgb[c] = static_cast<std::uint8_t>((rgba[c] * alpha + white) / 255);
    }
}

constexpr std::int64_t band = 16;

}  // namespace

Canvas pngPicture(Content content) {
    Source source{content};
    Reading reading;
    reading.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &source, fail, ignore);
    if (!reading.png) unreadable();
    reading.info = png_create_info_struct(reading.png);
    if (!reading.info) unreadable();
    png_structp png = reading.png;
    png_infop info = reading.info;
    png_set_read_fn(png, &source, readBytes);
    // libpng's own cap on the sides is below what a PNG may say; the limits here decide.
    png_set_user_limits(png, PNG_UINT_31_MAX, PNG_UINT_31_MAX);
    // Text and suggested palettes show nothing, and libpng would inflate every text chunk: a few
    // megabytes can hold thousands that each inflate to megabytes.
    static constexpr png_byte unshown[] = "tEXt\0zTXt\0iTXt\0sPLT";
    png_set_keep_unknown_chunks(png, PNG_HANDLE_CHUNK_NEVER, unshown, 4);
    png_read_info(png, info);

    const Header header{pngPictures(content), png_get_image_width(png, info), png_get_image_height(png, info),
                        orientation(png, info)};
    admit(header);

    const int type = png_get_color_type(png, info);
    const bool grey = (type & PNG_COLOR_MASK_COLOR) == 0;
    const bool alpha = (type & PNG_COLOR_MASK_ALPHA) != 0 || png_get_valid(png, info, PNG_INFO_tRNS);
    const bool deep = png_get_bit_depth(png, info) == 16;
    png_set_expand(png);
    const std::optional<ColourMatch> match =
        colourMatch(png, info, {.channels = grey ? 1 : 3, .alpha = alpha, .deep = deep});
    if (match) {
        if (deep) png_set_swap(png);
    } else {
        png_set_scale_16(png);
        if (grey) png_set_gray_to_rgb(png);
    }
    // Interlaced files come in seven passes over ever finer grids of pixels; each pixel comes
    // once, so each pass's rows go straight to their places and no whole image is ever held.
    const bool interlaced = png_get_interlace_type(png, info) == PNG_INTERLACE_ADAM7;
    png_read_update_info(png, info);
    const std::size_t rowBytes = png_get_rowbytes(png, info);
    const std::size_t pixelSize = rowBytes / header.width;
    const bool wideAlpha = match && deep;
    const std::size_t alphaAt = pixelSize - (wideAlpha ? 2 : 1);
    const bool rgbAsDecoded = !match && !alpha;
    std::vector<std::uint8_t> rgb(rgbAsDecoded ? 0 : 3 * header.width * band);
    // One decoded row of `columns` pixels as sRGB in `out`, 3 bytes a pixel.
    const auto toSrgb = [&](const png_byte* row, std::uint8_t* out, std::int64_t columns) {
        if (!match && alpha) return rgbaOnWhite(out, row, columns);
        if (match) match->toSrgb(row, out, columns);
        if (alpha && wideAlpha) layOnWhite<std::uint16_t>(out, row, pixelSize, alphaAt, columns);
        if (alpha && !wideAlpha) layOnWhite<std::uint8_t>(out, row, pixelSize, alphaAt, columns);
    };
    // The sRGB pixels of `rows` decoded rows of `columns` pixels each, 3 × `columns` bytes a row.
    const auto srgb = [&](const png_byte* first, std::int64_t rows, std::int64_t columns) -> const std::uint8_t* {
        if (rgbAsDecoded) return first;
        for (std::int64_t r = 0; r < rows; ++r) toSrgb(first + r * rowBytes, rgb.data() + r * 3 * columns, columns);
        return rgb.data();
    };

    Canvas canvas(header.width, header.height, header.orientation);
    source.decoding = true;
    std::array<std::vector<png_byte>, 2> bands{std::vector<png_byte>(rowBytes * band),
                                               std::vector<png_byte>(interlaced || rgbAsDecoded ? 0 : rowBytes * band)};
    if (interlaced) {
        for (int pass = 0; pass < PNG_INTERLACE_ADAM7_PASSES; ++pass) {
            const std::int64_t columns = PNG_PASS_COLS(header.width, pass);
            const std::int64_t rows = PNG_PASS_ROWS(header.height, pass);
            if (columns == 0) continue;
            for (std::int64_t r = 0; r < rows; ++r) {
                png_read_row(png, bands[0].data(), nullptr);
                canvas.placeSpaced(PNG_PASS_START_COL(pass), PNG_PASS_START_ROW(pass) + r * PNG_PASS_ROW_OFFSET(pass),
                                   columns, PNG_PASS_COL_OFFSET(pass), srgb(bands[0].data(), 1, columns));
            }
        }
    } else if (rgbAsDecoded) {
        for (std::int64_t y = 0; y < header.height; y += band) {
            const std::int64_t count = std::min(band, header.height - y);
            for (std::int64_t r = 0; r < count; ++r)
                png_read_row(png, canvas.rowInPlace(y) ? canvas.rowInPlace(y + r) : bands[0].data() + r * rowBytes,
                             nullptr);
            if (!canvas.rowInPlace(y))
                canvas.place(0, y, header.width, count, bands[0].data(), static_cast<std::ptrdiff_t>(rowBytes));
        }
    } else {
        // Matching and laying on white cost as much as decoding, so they run beside it.
        Handoff handoff([&](int buffer, std::int64_t y, std::int64_t rows) {
            const png_byte* first = bands[buffer].data();
            if (!canvas.rowInPlace(y))
                return canvas.place(0, y, header.width, rows, srgb(first, rows, header.width), 3 * header.width);
            for (std::int64_t r = 0; r < rows; ++r) toSrgb(first + r * rowBytes, canvas.rowInPlace(y + r), header.width);
        });
        int buffer = 0;
        for (std::int64_t y = 0; y < header.height; y += band, buffer ^= 1) {
            const std::int64_t count = std::min(band, header.height - y);
            for (std::int64_t r = 0; r < count; ++r) png_read_row(png, bands[buffer].data() + r * rowBytes, nullptr);
            handoff.hand(buffer, y, count);
        }
        handoff.finish();
    }
    png_read_end(png, nullptr);
    return canvas;
}

}  // namespace reader::pixels
