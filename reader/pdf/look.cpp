/*
 * Renders display lists into tightly packed grey bytes within a budget of work. look hands the
 * lists to draw, which runs them in order through a metered device wrapped around MuPDF's draw
 * device, and then copies the pixels out. Both ask the same Meter, so a drawing cut short is
 * dropped rather than returned half done.
 */
#include "pdf/look.h"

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
        // Once the meter is over the remaining lists are skipped; the partly drawn bitmap is still
        // returned, and look rejects it.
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

}  // namespace

fz_matrix bitmapMap(fz_rect mediaBox, fz_matrix pageSpace, int width, int height) {
    // The box must have width and height, since both divide here. For a box 0 0 600 800 and a 300
    // × 200 bitmap, sx is 0.5 and sy 0.25: (0, 800) maps to (0, 0) and (600, 0) to (300, 200).
    const float sx = static_cast<float>(width) / (mediaBox.x1 - mediaBox.x0);
    const float sy = static_cast<float>(height) / (mediaBox.y1 - mediaBox.y0);
    // PDF space to the bitmap: x from the box's left edge, y down from its top edge.
    const fz_matrix fromPdf = fz_make_matrix(sx, 0, 0, -sy, -mediaBox.x0 * sx, mediaBox.y1 * sy);
    // fz_concat applies its first matrix first: page space back to PDF space, then on to the
    // bitmap.
    return fz_concat(fz_invert_matrix(pageSpace), fromPdf);
}

std::optional<std::vector<unsigned char>> look(fz_context* context,
                                               std::initializer_list<fz_display_list*> lists,
                                               fz_matrix map, int width, int height,
                                               Meter& meter) {
    const Owned<fz_pixmap, fz_drop_pixmap> bitmap(
        draw(context, lists.begin(), lists.size(), map, width, height, meter), {context});
    if (!bitmap || meter.over()) {
        return std::nullopt;
    }
    const unsigned char* samples = fz_pixmap_samples(context, bitmap.get());
    const auto stride = static_cast<std::size_t>(fz_pixmap_stride(context, bitmap.get()));
    const auto rowBytes = static_cast<std::size_t>(width);
    const auto rows = static_cast<std::size_t>(height);
    std::vector<unsigned char> grey;
    grey.reserve(rowBytes * rows);
    for (std::size_t y = 0; y < rows; ++y) {
        // Grey without alpha takes one byte a pixel, but the stride may be wider than that, so
        // each row is copied without its padding.
        grey.insert(grey.end(), samples + stride * y, samples + stride * y + rowBytes);
    }
    return grey;
}

}  // namespace reader::paper
