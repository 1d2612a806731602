#include "pdf/look.h"

#include <cstdint>
#include <cstring>
#include <vector>

namespace reader::paper {

namespace {

fz_pixmap* draw(fz_context* context, fz_display_list* const* lists, std::size_t count,
                fz_matrix map, int width, int height, Meter& meter) {
    fz_pixmap* bitmap = nullptr;
    fz_device* drawing = nullptr;
    fz_device* device = nullptr;
    fz_var(bitmap);
    fz_var(drawing);
    fz_var(device);
    fz_try(context) {
        bitmap = fz_new_pixmap(context, fz_device_gray(context), width, height, nullptr, 0);
        fz_clear_pixmap_with_value(context, bitmap, 255);
        drawing = fz_new_draw_device(context, fz_identity, bitmap);
        device = meteredDevice(context, drawing, meter, fz_irect{0, 0, width, height}, true);
        for (std::size_t i = 0; i < count && !meter.over(); ++i) {
            fz_run_display_list(context, lists[i], device, map, fz_infinite_rect, meter.cookie());
        }
        fz_close_device(context, device);
    }
    fz_always(context) {
        fz_drop_device(context, device);
        fz_drop_device(context, drawing);
    }
    fz_catch(context) {
        fz_drop_pixmap(context, bitmap);
        bitmap = nullptr;
    }
    return bitmap;
}

constexpr char digits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// The two digits of every twelve bits, so that three bytes take two look-ups.
struct DigitPairs final {
    char pairs[4096][2];
    constexpr DigitPairs() : pairs() {
        for (int bits = 0; bits < 4096; ++bits) {
            pairs[bits][0] = digits[bits >> 6];
            pairs[bits][1] = digits[bits & 63];
        }
    }
};
constexpr DigitPairs digitPairs;

// Standard Base64 with padding and no line breaks.
std::string base64(const unsigned char* bytes, std::size_t size) {
    std::string text((size + 2) / 3 * 4, '=');
    char* out = text.data();
    std::size_t at = 0;
    for (; at + 3 <= size; at += 3, out += 4) {
        const std::uint32_t group = static_cast<std::uint32_t>(bytes[at]) << 16 |
                                    static_cast<std::uint32_t>(bytes[at + 1]) << 8 | bytes[at + 2];
        std::memcpy(out, digitPairs.pairs[group >> 12], 2);
        std::memcpy(out + 2, digitPairs.pairs[group & 4095], 2);
    }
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
    return text;
}

}  // namespace

fz_matrix bitmapMap(fz_rect mediaBox, fz_matrix pageSpace, int width, int height) {
    const float sx = static_cast<float>(width) / (mediaBox.x1 - mediaBox.x0);
    const float sy = static_cast<float>(height) / (mediaBox.y1 - mediaBox.y0);
    // PDF space to the bitmap: x from the box's left edge, y down from its top edge.
    const fz_matrix fromPdf = fz_make_matrix(sx, 0, 0, -sy, -mediaBox.x0 * sx, mediaBox.y1 * sy);
    return fz_concat(fz_invert_matrix(pageSpace), fromPdf);
}

std::optional<std::string> look(fz_context* context,
                                std::initializer_list<fz_display_list*> lists, fz_matrix map,
                                int width, int height, Meter& meter) {
    const Owned<fz_pixmap, fz_drop_pixmap> bitmap(
        draw(context, lists.begin(), lists.size(), map, width, height, meter), {context});
    if (!bitmap || meter.over()) {
        return std::nullopt;
    }
    const unsigned char* samples = fz_pixmap_samples(context, bitmap.get());
    const auto stride = static_cast<std::size_t>(fz_pixmap_stride(context, bitmap.get()));
    const auto rowBytes = static_cast<std::size_t>(width);
    const auto rows = static_cast<std::size_t>(height);
    if (stride == rowBytes) {
        return base64(samples, rowBytes * rows);
    }
    std::vector<unsigned char> packed;
    packed.reserve(rowBytes * rows);
    for (std::size_t y = 0; y < rows; ++y) {
        packed.insert(packed.end(), samples + stride * y, samples + stride * y + rowBytes);
    }
    return base64(packed.data(), packed.size());
}

}  // namespace reader::paper
