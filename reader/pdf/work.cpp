#include "pdf/work.h"

#include <algorithm>
#include <cmath>

namespace reader::paper {

namespace {

// What each kind of work costs, in units of about ten nanoseconds of one core: a painting or a
// tile cell, a glyph, and the pixels drawn or image pixels decoded for one unit. Pixels are
// counted over the box of what is painted, as MuPDF's scan conversion goes over the whole box;
// a stroke's pixels cost about three times a fill's.
constexpr std::int64_t unitsOfAPainting = 4;
constexpr std::int64_t unitsOfAGlyph = 4;
constexpr double pixelsPerUnit = 16;
constexpr double strokeWeight = 3;
constexpr double unitsOfAnEdgeRow = 4;
// Bytes of a stream read by the interpreter or decoded whole, for one unit: white space is read
// at about a nanosecond a byte.
constexpr std::int64_t bytesPerUnit = 8;
// A mesh's bytes, for each drawing of it: a triangle's vertices are drawn as they come, a patch
// of a Coons or tensor mesh is first cut into some dozens of smaller ones.
constexpr std::int64_t unitsOfATriangleByte = 1;
constexpr std::int64_t unitsOfAPatchByte = 16;

// MuPDF's callbacks are C: nothing here may throw a C++ exception or hold an object with a
// destructor across a call that can throw MuPDF's own.
struct Metered final {
    fz_device super;
    fz_device* target;
    Meter* meter;
    fz_rect bitmap;
    bool drawing;
};

Metered* of(fz_device* device) { return reinterpret_cast<Metered*>(device); }

// Segments of a path, and the rows of the device its edges cross, through the transform: MuPDF's
// scan conversion steps every edge down every row it crosses, at several samples a row.
struct Walk final {
    fz_matrix ctm;
    std::int64_t segments = 0;
    double rows = 0;
    fz_point at{0, 0};
    fz_point start{0, 0};
};

void lineTo(Walk& walk, float x, float y) {
    const fz_point to = fz_transform_point(fz_make_point(x, y), walk.ctm);
    ++walk.segments;
    walk.rows += std::fabs(to.y - walk.at.y);
    walk.at = to;
}

const fz_path_walker walker{
    [](fz_context*, void* arg, float x, float y) {
        auto& walk = *static_cast<Walk*>(arg);
        walk.at = walk.start = fz_transform_point(fz_make_point(x, y), walk.ctm);
    },
    [](fz_context*, void* arg, float x, float y) { lineTo(*static_cast<Walk*>(arg), x, y); },
    // A curve is flattened into several lines: its control polygon stands for it.
    [](fz_context*, void* arg, float x1, float y1, float x2, float y2, float x3, float y3) {
        auto& walk = *static_cast<Walk*>(arg);
        lineTo(walk, x1, y1);
        lineTo(walk, x2, y2);
        lineTo(walk, x3, y3);
    },
    [](fz_context*, void* arg) {
        auto& walk = *static_cast<Walk*>(arg);
        const fz_point start = walk.start;
        ++walk.segments;
        walk.rows += std::fabs(start.y - walk.at.y);
        walk.at = start;
    },
    nullptr, nullptr, nullptr, nullptr,
};

Walk walk(fz_context* context, const fz_path* path, fz_matrix ctm) {
    Walk result;
    result.ctm = ctm;
    fz_walk_path(context, path, &walker, &result);
    return result;
}

double area(const Metered& device, fz_rect box) {
    const fz_rect inside = fz_intersect_rect(box, device.bitmap);
    if (fz_is_empty_rect(inside) || !std::isfinite(inside.x0) || !std::isfinite(inside.x1)) {
        return 0;
    }
    return static_cast<double>(inside.x1 - inside.x0) * (inside.y1 - inside.y0);
}

std::int64_t units(double pixels) {
    return static_cast<std::int64_t>(std::min(pixels / pixelsPerUnit, 1e15));
}

// One painting: a unit, and the pixels it covers when drawn.
void paint(fz_context* context, Metered& device, fz_rect box, std::int64_t more = 0) {
    device.meter->spend(context,
                        unitsOfAPainting + more + (device.drawing ? units(area(device, box)) : 0));
}

// A path: its segments, and a dashed stroke's dashes, each of which is flattened on its own;
// drawn, the rows its edges cross (a stroke's outline has two sides) and the pixels of its box.
void paintPath(fz_context* context, Metered& device, const fz_path* path,
               const fz_stroke_state* stroke, fz_matrix ctm) {
    const Walk shape = walk(context, path, ctm);
    double more = static_cast<double>(shape.segments);
    double pixels = area(device, fz_bound_path(context, path, stroke, ctm));
    double rows = shape.rows;
    if (stroke != nullptr) {
        const double scale = fz_matrix_expansion(ctm);
        double period = 0;
        for (int i = 0; i < std::min(stroke->dash_len, 32); ++i) {
            period += std::fabs(stroke->dash_list[i]);
        }
        if (stroke->dash_len > 0) {
            // The path's length is at least the rows it crosses.
            more += rows / std::max(period * scale, 1e-6);
        }
        pixels *= strokeWeight;
        rows *= 2;
    }
    if (device.drawing) {
        // The edges that cross a row are kept in order along it: where many cross the same rows
        // they are sorted over and over, at about the square of how many share a row.
        const fz_rect box = fz_intersect_rect(fz_bound_path(context, path, stroke, ctm), device.bitmap);
        const double height = std::max(1.0, static_cast<double>(box.y1 - box.y0));
        more += pixels / pixelsPerUnit + rows * unitsOfAnEdgeRow + rows * (rows / height) / pixelsPerUnit;
    }
    device.meter->spend(context, unitsOfAPainting + static_cast<std::int64_t>(std::min(more, 1e15)));
}

// Text: its glyphs, and drawn, about the square of each glyph's size in pixels (found for each
// run of glyphs, as bounding every glyph would cost more than drawing it).
void paintText(fz_context* context, Metered& device, const fz_text* text, fz_matrix ctm) {
    double units = unitsOfAPainting;
    const double most = static_cast<double>(device.bitmap.x1 - device.bitmap.x0) *
                        (device.bitmap.y1 - device.bitmap.y0);
    for (const fz_text_span* span = text->head; span != nullptr; span = span->next) {
        units += static_cast<double>(unitsOfAGlyph) * span->len;
        if (device.drawing) {
            const double size = fz_matrix_expansion(fz_concat(span->trm, ctm));
            units += std::min(size * size, most) / pixelsPerUnit * span->len;
        }
        if (span->font != nullptr && span->font->t3lists != nullptr) {
            for (int i = 0; i < span->len; ++i) {
                units += static_cast<double>(device.meter->glyphCost(context, span->font, span->items[i].gid));
            }
        }
    }
    device.meter->spend(context, static_cast<std::int64_t>(std::min(units, 1e15)));
}

void paintImage(fz_context* context, Metered& device, fz_image* image, fz_matrix ctm) {
    // Decoding happens as the content is interpreted; drawing, as the lists are drawn.
    const double decoded = device.drawing ? 0 : static_cast<double>(image->w) * image->h;
    paint(context, device, fz_transform_rect(fz_unit_rect, ctm), units(decoded));
}

void fillPath(fz_context* context, fz_device* self, const fz_path* path, int evenOdd,
              fz_matrix ctm, fz_colorspace* space, const float* colour, float alpha,
              fz_color_params params) {
    Metered& device = *of(self);
    paintPath(context, device, path, nullptr, ctm);
    if (device.target != nullptr) {
        fz_fill_path(context, device.target, path, evenOdd, ctm, space, colour, alpha, params);
    }
}

void strokePath(fz_context* context, fz_device* self, const fz_path* path,
                const fz_stroke_state* stroke, fz_matrix ctm, fz_colorspace* space,
                const float* colour, float alpha, fz_color_params params) {
    Metered& device = *of(self);
    paintPath(context, device, path, stroke, ctm);
    if (device.target != nullptr) {
        fz_stroke_path(context, device.target, path, stroke, ctm, space, colour, alpha, params);
    }
}

void clipPath(fz_context* context, fz_device* self, const fz_path* path, int evenOdd,
              fz_matrix ctm, fz_rect scissor) {
    Metered& device = *of(self);
    paintPath(context, device, path, nullptr, ctm);
    if (device.target != nullptr) {
        fz_clip_path(context, device.target, path, evenOdd, ctm, scissor);
    }
}

void clipStrokePath(fz_context* context, fz_device* self, const fz_path* path,
                    const fz_stroke_state* stroke, fz_matrix ctm, fz_rect scissor) {
    Metered& device = *of(self);
    paintPath(context, device, path, stroke, ctm);
    if (device.target != nullptr) {
        fz_clip_stroke_path(context, device.target, path, stroke, ctm, scissor);
    }
}

void fillText(fz_context* context, fz_device* self, const fz_text* text, fz_matrix ctm,
              fz_colorspace* space, const float* colour, float alpha, fz_color_params params) {
    Metered& device = *of(self);
    paintText(context, device, text, ctm);
    if (device.target != nullptr) {
        fz_fill_text(context, device.target, text, ctm, space, colour, alpha, params);
    }
}

void strokeText(fz_context* context, fz_device* self, const fz_text* text,
                const fz_stroke_state* stroke, fz_matrix ctm, fz_colorspace* space,
                const float* colour, float alpha, fz_color_params params) {
    Metered& device = *of(self);
    paintText(context, device, text, ctm);
    if (device.target != nullptr) {
        fz_stroke_text(context, device.target, text, stroke, ctm, space, colour, alpha, params);
    }
}

void clipText(fz_context* context, fz_device* self, const fz_text* text, fz_matrix ctm,
              fz_rect scissor) {
    Metered& device = *of(self);
    paintText(context, device, text, ctm);
    if (device.target != nullptr) {
        fz_clip_text(context, device.target, text, ctm, scissor);
    }
}

void clipStrokeText(fz_context* context, fz_device* self, const fz_text* text,
                    const fz_stroke_state* stroke, fz_matrix ctm, fz_rect scissor) {
    Metered& device = *of(self);
    paintText(context, device, text, ctm);
    if (device.target != nullptr) {
        fz_clip_stroke_text(context, device.target, text, stroke, ctm, scissor);
    }
}

void ignoreText(fz_context* context, fz_device* self, const fz_text* text, fz_matrix ctm) {
    Metered& device = *of(self);
    std::int64_t glyphs = 0;
    for (const fz_text_span* span = text->head; span != nullptr; span = span->next) {
        glyphs += unitsOfAGlyph * span->len;
    }
    device.meter->spend(context, unitsOfAPainting + glyphs);
    if (device.target != nullptr) {
        fz_ignore_text(context, device.target, text, ctm);
    }
}

void fillShade(fz_context* context, fz_device* self, fz_shade* shade, fz_matrix ctm, float alpha,
               fz_color_params params) {
    Metered& device = *of(self);
    paint(context, device, fz_bound_shade(context, shade, ctm),
          device.drawing ? device.meter->meshCost(context, shade) : 0);
    if (device.target != nullptr) {
        fz_fill_shade(context, device.target, shade, ctm, alpha, params);
    }
}

void fillImage(fz_context* context, fz_device* self, fz_image* image, fz_matrix ctm, float alpha,
               fz_color_params params) {
    Metered& device = *of(self);
    paintImage(context, device, image, ctm);
    if (device.target != nullptr) {
        fz_fill_image(context, device.target, image, ctm, alpha, params);
    }
}

void fillImageMask(fz_context* context, fz_device* self, fz_image* image, fz_matrix ctm,
                   fz_colorspace* space, const float* colour, float alpha,
                   fz_color_params params) {
    Metered& device = *of(self);
    paintImage(context, device, image, ctm);
    if (device.target != nullptr) {
        fz_fill_image_mask(context, device.target, image, ctm, space, colour, alpha, params);
    }
}

void clipImageMask(fz_context* context, fz_device* self, fz_image* image, fz_matrix ctm,
                   fz_rect scissor) {
    Metered& device = *of(self);
    paintImage(context, device, image, ctm);
    if (device.target != nullptr) {
        fz_clip_image_mask(context, device.target, image, ctm, scissor);
    }
}

void popClip(fz_context* context, fz_device* self) {
    Metered& device = *of(self);
    device.meter->spend(context, unitsOfAPainting);
    if (device.target != nullptr) {
        fz_pop_clip(context, device.target);
    }
}

void beginMask(fz_context* context, fz_device* self, fz_rect area, int luminosity,
               fz_colorspace* space, const float* background, fz_color_params params) {
    Metered& device = *of(self);
    paint(context, device, area);
    if (device.target != nullptr) {
        fz_begin_mask(context, device.target, area, luminosity, space, background, params);
    }
}

void endMask(fz_context* context, fz_device* self) {
    Metered& device = *of(self);
    device.meter->spend(context, unitsOfAPainting);
    if (device.target != nullptr) {
        fz_end_mask(context, device.target);
    }
}

void beginGroup(fz_context* context, fz_device* self, fz_rect box, fz_colorspace* space,
                int isolated, int knockout, int blend, float alpha) {
    Metered& device = *of(self);
    // A group is drawn apart and then laid on what is below it.
    paint(context, device, box, device.drawing ? units(area(device, box)) : 0);
    if (device.target != nullptr) {
        fz_begin_group(context, device.target, box, space, isolated, knockout, blend, alpha);
    }
}

void endGroup(fz_context* context, fz_device* self) {
    Metered& device = *of(self);
    device.meter->spend(context, unitsOfAPainting);
    if (device.target != nullptr) {
        fz_end_group(context, device.target);
    }
}

// A tiling pattern paints its cell once for each place it falls, over its whole area.
int beginTile(fz_context* context, fz_device* self, fz_rect area, fz_rect view, float xstep,
              float ystep, fz_matrix ctm, int id) {
    Metered& device = *of(self);
    const fz_rect cells = fz_transform_rect(area, fz_invert_matrix(ctm));
    const double across = std::fabs((cells.x1 - cells.x0) / std::max(std::fabs(xstep), 1e-6f));
    const double down = std::fabs((cells.y1 - cells.y0) / std::max(std::fabs(ystep), 1e-6f));
    const double count = std::isfinite(across * down) ? (across + 1) * (down + 1) : 1e15;
    paint(context, device, area, static_cast<std::int64_t>(std::min(count * unitsOfAPainting, 1e15)));
    if (device.target != nullptr) {
        return fz_begin_tile_id(context, device.target, area, view, xstep, ystep, ctm, id);
    }
    return 0;
}

void endTile(fz_context* context, fz_device* self) {
    Metered& device = *of(self);
    device.meter->spend(context, unitsOfAPainting);
    if (device.target != nullptr) {
        fz_end_tile(context, device.target);
    }
}

void renderFlags(fz_context* context, fz_device* self, int set, int clear) {
    Metered& device = *of(self);
    if (device.target != nullptr) {
        fz_render_flags(context, device.target, set, clear);
    }
}

void setDefaultSpaces(fz_context* context, fz_device* self, fz_default_colorspaces* spaces) {
    Metered& device = *of(self);
    if (device.target != nullptr) {
        fz_set_default_colorspaces(context, device.target, spaces);
    }
}

void beginLayer(fz_context* context, fz_device* self, const char* name) {
    Metered& device = *of(self);
    device.meter->spend(context, unitsOfAPainting);
    if (device.target != nullptr) {
        fz_begin_layer(context, device.target, name);
    }
}

void endLayer(fz_context* context, fz_device* self) {
    Metered& device = *of(self);
    if (device.target != nullptr) {
        fz_end_layer(context, device.target);
    }
}

void closeDevice(fz_context* context, fz_device* self) {
    Metered& device = *of(self);
    if (device.target != nullptr) {
        fz_close_device(context, device.target);
    }
}

}  // namespace

void Meter::spend(fz_context* context, std::int64_t units) {
    used += units;
    if (used > limit) {
        beyond = true;
        progress.abort = 1;
        fz_throw(context, FZ_ERROR_ABORT, "the page costs more work than is spent on one");
    }
}

void Meter::spendBytes(fz_context* context, std::size_t more) {
    bytes += static_cast<std::int64_t>(std::min<std::size_t>(more, std::size_t{1} << 50));
    const std::int64_t units = bytes / bytesPerUnit;
    bytes %= bytesPerUnit;
    spend(context, units);
}

std::int64_t Meter::meshCost(fz_context* context, fz_shade* shade) {
    if (shade->type < FZ_MESH_TYPE4 || shade->buffer == nullptr) {
        return 0;
    }
    if (const auto found = meshes.find(shade); found != meshes.end()) {
        return found->second;
    }
    std::int64_t size = 0;
    fz_stream* mesh = nullptr;
    fz_var(size);
    fz_var(mesh);
    fz_try(context) {
        mesh = fz_open_compressed_buffer(context, shade->buffer);
        unsigned char piece[8192];
        for (std::size_t got; (got = fz_read(context, mesh, piece, sizeof piece)) != 0;) {
            size += static_cast<std::int64_t>(got);
            spendBytes(context, got);
        }
    }
    fz_always(context) { fz_drop_stream(context, mesh); }
    fz_catch(context) {
        // A mesh that breaks off is drawn as far as it goes.
        if (beyond) {
            fz_rethrow(context);
        }
    }
    const std::int64_t cost = size * (shade->type >= FZ_MESH_TYPE6 ? unitsOfAPatchByte : unitsOfATriangleByte);
    meshes[shade] = cost;
    return cost;
}

std::int64_t Meter::glyphCost(fz_context* context, fz_font* font, int glyph) {
    if (glyph < 0 || glyph > 255 || font->t3lists[glyph] == nullptr) {
        return 0;
    }
    const auto key = std::make_pair(static_cast<const fz_font*>(font), glyph);
    if (const auto found = glyphs.find(key); found != glyphs.end()) {
        return found->second;
    }
    // A glyph that draws itself is drawn no further by MuPDF.
    if (!measuring.insert(key).second) {
        return 0;
    }
    // The glyph's own list, run through this meter into nothing: its cost is spent once here,
    // and again for each time the glyph is drawn.
    const std::int64_t before = used;
    fz_device* device = nullptr;
    fz_var(device);
    fz_try(context) {
        device = meteredDevice(context, nullptr, *this, fz_irect{0, 0, 0, 0}, false);
        fz_run_display_list(context, font->t3lists[glyph], device, fz_identity, fz_infinite_rect,
                            &progress);
        fz_close_device(context, device);
    }
    fz_always(context) {
        fz_drop_device(context, device);
        measuring.erase(key);
    }
    fz_catch(context) { fz_rethrow(context); }
    if (beyond) {
        fz_throw(context, FZ_ERROR_ABORT, "the page costs more work than is spent on one");
    }
    const std::int64_t cost = used - before;
    glyphs[key] = cost;
    return cost;
}

fz_device* meteredDevice(fz_context* context, fz_device* target, Meter& meter, fz_irect bitmap,
                         bool drawing) {
    auto* device = reinterpret_cast<Metered*>(fz_new_device_of_size(context, sizeof(Metered)));
    device->target = target;
    device->meter = &meter;
    device->bitmap = fz_rect_from_irect(bitmap);
    device->drawing = drawing;
    fz_device& base = device->super;
    base.close_device = closeDevice;
    base.fill_path = fillPath;
    base.stroke_path = strokePath;
    base.clip_path = clipPath;
    base.clip_stroke_path = clipStrokePath;
    base.fill_text = fillText;
    base.stroke_text = strokeText;
    base.clip_text = clipText;
    base.clip_stroke_text = clipStrokeText;
    base.ignore_text = ignoreText;
    base.fill_shade = fillShade;
    base.fill_image = fillImage;
    base.fill_image_mask = fillImageMask;
    base.clip_image_mask = clipImageMask;
    base.pop_clip = popClip;
    base.begin_mask = beginMask;
    base.end_mask = endMask;
    base.begin_group = beginGroup;
    base.end_group = endGroup;
    base.begin_tile = beginTile;
    base.end_tile = endTile;
    base.render_flags = renderFlags;
    base.set_default_colorspaces = setDefaultSpaces;
    base.begin_layer = beginLayer;
    base.end_layer = endLayer;
    if (target != nullptr) {
        base.hints = target->hints;
        base.flags = target->flags;
    }
    return &device->super;
}

}  // namespace reader::paper
