#include "picture/jpegpicture.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include <jpeglib.h>
#include <jerror.h>

#include "picture/colour.h"
#include "picture/exif.h"
#include "picture/handoff.h"
#include "picture/header.h"

namespace reader::pixels {

namespace {

// libjpeg's error manager, noting whether the data ran out before the image did.
struct Errors final {
    jpeg_error_mgr manager{};
    bool truncated = false;
};

// A fatal error means there is no image to show; libjpeg cannot go on after one anyway. Sides
// above its own maximum, which is above the limits, are refused with the sentence for size.
[[noreturn]] void fail(j_common_ptr info) {
    if (info->err->msg_code == JERR_IMAGE_TOO_BIG) tooLarge();
    unreadable();
}

void note(j_common_ptr info, int level) {
    if (level < 0 && info->err->msg_code == JWRN_JPEG_EOF) reinterpret_cast<Errors*>(info->err)->truncated = true;
}

struct Decompress final {
    jpeg_decompress_struct info{};
    ~Decompress() { jpeg_destroy_decompress(&info); }
};

// A progressive file decodes the whole picture once for each of its scans: real files have about
// ten, and a few kilobytes can hold tens of thousands. The scans, and the pixels they decode
// together, are bounded as libjpeg-turbo's own limit on scans does.
constexpr int mostScans = 500;
constexpr double mostScannedPixels = 4e9;

void watchScans(j_common_ptr common) {
    if (!common->is_decompressor) return;
    const auto* info = reinterpret_cast<j_decompress_ptr>(common);
    const double pixels = static_cast<double>(info->image_width) * info->image_height;
    if (info->input_scan_number > mostScans || info->input_scan_number * pixels > mostScannedPixels) tooLarge();
}

std::int64_t orientation(const jpeg_decompress_struct& info) {
    for (jpeg_saved_marker_ptr marker = info.marker_list; marker; marker = marker->next) {
        if (marker->marker != JPEG_APP0 + 1) continue;
        if (auto tag = exifOrientation({marker->data, marker->data_length})) return *tag;
    }
    return 1;
}

std::optional<ColourMatch> colourMatch(jpeg_decompress_struct& info) {
    JOCTET* profile = nullptr;
    unsigned int length = 0;
    if (!jpeg_read_icc_profile(&info, &profile, &length)) return std::nullopt;
    auto match = ColourMatch::fromProfile({profile, length}, {.channels = info.num_components});
    std::free(profile);
    return match;
}

// Rows decoded at a time when they cannot go straight into the result.
constexpr JDIMENSION band = 16;

}  // namespace

std::optional<Canvas> jpegPicture(Content content) {
    if (content.size() < 3 || content[0] != 0xff || content[1] != 0xd8 || content[2] != 0xff) return std::nullopt;
    Errors errors;
    Decompress decompress;
    jpeg_decompress_struct& info = decompress.info;
    info.err = jpeg_std_error(&errors.manager);
    errors.manager.error_exit = fail;
    errors.manager.emit_message = note;
    jpeg_create_decompress(&info);
    jpeg_progress_mgr progress{};
    progress.progress_monitor = watchScans;
    info.progress = &progress;
    jpeg_mem_src(&info, content.data(), static_cast<unsigned long>(content.size()));
    jpeg_save_markers(&info, JPEG_APP0 + 1, 0xffff);
    jpeg_save_markers(&info, JPEG_APP0 + 2, 0xffff);
    jpeg_read_header(&info, TRUE);
    const bool grey = info.num_components == 1 && info.jpeg_color_space == JCS_GRAYSCALE;
    const bool rgb = info.num_components == 3 && (info.jpeg_color_space == JCS_YCbCr || info.jpeg_color_space == JCS_RGB);
    if (!grey && !rgb) return std::nullopt;
    openNoMore();  // libjpeg reads this picture: libvips will not be needed

    const Header header{1, info.image_width, info.image_height, orientation(info)};
    admit(header);

    const std::optional<ColourMatch> match = colourMatch(info);
    info.out_color_space = match && grey ? JCS_GRAYSCALE : JCS_EXT_RGB;
    jpeg_start_decompress(&info);
    Canvas canvas(header.width, header.height, header.orientation);
    const JDIMENSION width = info.output_width;
    const int channels = info.output_components;
    std::vector<JSAMPROW> rows(band);
    const auto read = [&](JDIMENSION count) {
        for (JDIMENSION done = 0; done < count;) done += jpeg_read_scanlines(&info, rows.data() + done, count - done);
    };
    if (!match && canvas.rowInPlace(0)) {
        // Straight into the result when nothing is left to do to the rows.
        while (info.output_scanline < info.output_height) {
            const JDIMENSION y = info.output_scanline;
            const JDIMENSION count = std::min(band, info.output_height - y);
            for (JDIMENSION r = 0; r < count; ++r) rows[r] = canvas.rowInPlace(y + r);
            read(count);
        }
    } else {
        const std::size_t rowSize = std::size_t{width} * channels;
        std::array<std::vector<JSAMPLE>, 2> bands{std::vector<JSAMPLE>(band * rowSize),
                                                  std::vector<JSAMPLE>(band * rowSize)};
        std::vector<JSAMPLE> matched(match ? std::size_t{band} * width * 3 : 0);
        // Turning and matching cost about as much as decoding, so they run beside it.
        Handoff handoff([&](int buffer, std::int64_t y, std::int64_t count) {
            const JSAMPLE* pixels = bands[buffer].data();
            if (match) {
                match->toSrgb(pixels, matched.data(), count * width);
                pixels = matched.data();
            }
            canvas.place(0, y, width, count, pixels, std::ptrdiff_t{3} * width);
        });
        for (int buffer = 0; info.output_scanline < info.output_height; buffer ^= 1) {
            const JDIMENSION y = info.output_scanline;
            const JDIMENSION count = std::min(band, info.output_height - y);
            for (JDIMENSION r = 0; r < count; ++r) rows[r] = bands[buffer].data() + r * rowSize;
            read(count);
            handoff.hand(buffer, y, count);
        }
        handoff.finish();
    }
    jpeg_finish_decompress(&info);
    if (errors.truncated) incomplete();
    return canvas;
}

}  // namespace reader::pixels
