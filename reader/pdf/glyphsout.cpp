#include "pdf/glyphsout.h"

#include <cstring>
#include <exception>
#include <functional>
#include <unordered_map>

namespace reader::paper {

namespace {

// A glyph of a font under a text matrix without its translation, as MuPDF bounds it.
struct Key final {
    const fz_font* font;
    int glyph;
    float a, b, c, d;

    bool operator==(const Key& other) const {
        return font == other.font && glyph == other.glyph && a == other.a && b == other.b &&
               c == other.c && d == other.d;
    }
};

struct KeyHash final {
    std::size_t operator()(const Key& key) const {
        std::size_t hash = std::hash<const void*>{}(key.font) ^ (static_cast<std::size_t>(key.glyph) * 0x9e3779b97f4a7c15u);
        for (const float value : {key.a, key.b, key.c, key.d}) {
            std::uint32_t bits = 0;
            std::memcpy(&bits, &value, sizeof bits);
            hash = (hash ^ bits) * 0x100000001b3u;
        }
        return hash;
    }
};

// MuPDF's callbacks are C: nothing here may throw a C++ exception or hold an object with a
// destructor across a call that can throw MuPDF's own.
struct Watch final {
    fz_rect area;
    bool outside = false;  // or not judged
    std::unordered_map<Key, fz_rect, KeyHash>* bounds;
};

struct Watching final {
    fz_device super;
    Watch* watch;
};

bool boundOf(fz_context* context, fz_font* font, int glyph, fz_matrix trm, fz_rect* box) {
    bool found = false;
    fz_var(found);
    fz_try(context) {
        *box = fz_bound_glyph(context, font, glyph, trm);
        found = true;
    }
    fz_catch(context) { found = false; }
    return found;
}

// The glyph's bounds under the span's matrix, found once; false when they cannot be had.
bool glyphBound(fz_context* context, Watch& watch, fz_text_span* span, int glyph, fz_rect* box) {
    const Key key{span->font, glyph, span->trm.a, span->trm.b, span->trm.c, span->trm.d};
    if (const auto found = watch.bounds->find(key); found != watch.bounds->end()) {
        *box = found->second;
        return true;
    }
    if (!boundOf(context, span->font, glyph, span->trm, box)) {
        return false;
    }
    try {
        watch.bounds->emplace(key, *box);
    } catch (const std::exception&) {
        return false;
    }
    return true;
}

// The test of MuPDF's extraction, step by step: the glyph's bounds under the span's matrix,
// moved to where the glyph is and mapped by the text's.
bool entirelyOutside(fz_rect glyph, const fz_text_item& item, fz_matrix ctm, fz_rect area) {
    glyph.x0 += item.x;
    glyph.y0 += item.y;
    glyph.x1 += item.x;
    glyph.y1 += item.y;
    glyph = fz_transform_rect(glyph, ctm);
    return glyph.x1 <= area.x0 || glyph.y1 <= area.y0 || glyph.x0 >= area.x1 || glyph.y0 >= area.y1;
}

void look(fz_context* context, fz_device* self, const fz_text* text, fz_matrix ctm) {
    Watch& watch = *reinterpret_cast<Watching*>(self)->watch;
    for (fz_text_span* span = text->head; span != nullptr && !watch.outside; span = span->next) {
        for (int i = 0; i < span->len && !watch.outside; ++i) {
            const fz_text_item& item = span->items[i];
            fz_rect box;
            // A glyph of none is not bounded here: MuPDF's test is left to judge it.
            watch.outside = item.gid < 0 || !glyphBound(context, watch, span, item.gid, &box) ||
                            entirelyOutside(box, item, ctm, watch.area);
        }
    }
}

void fillText(fz_context* context, fz_device* self, const fz_text* text, fz_matrix ctm,
              fz_colorspace*, const float*, float, fz_color_params) {
    look(context, self, text, ctm);
}

void strokeText(fz_context* context, fz_device* self, const fz_text* text,
                const fz_stroke_state*, fz_matrix ctm, fz_colorspace*, const float*, float,
                fz_color_params) {
    look(context, self, text, ctm);
}

void clipText(fz_context* context, fz_device* self, const fz_text* text, fz_matrix ctm, fz_rect) {
    look(context, self, text, ctm);
}

void clipStrokeText(fz_context* context, fz_device* self, const fz_text* text,
                    const fz_stroke_state*, fz_matrix ctm, fz_rect) {
    look(context, self, text, ctm);
}

void ignoreText(fz_context* context, fz_device* self, const fz_text* text, fz_matrix ctm) {
    look(context, self, text, ctm);
}

}  // namespace

bool glyphsOutside(fz_context* context, fz_display_list* list, fz_rect area) {
    std::unordered_map<Key, fz_rect, KeyHash> bounds;
    Watch watch{area, false, &bounds};
    fz_device* device = nullptr;
    bool failed = false;
    fz_var(device);
    fz_var(failed);
    fz_try(context) {
        auto* watching = reinterpret_cast<Watching*>(fz_new_device_of_size(context, sizeof(Watching)));
        device = &watching->super;
        watching->watch = &watch;
        device->fill_text = fillText;
        device->stroke_text = strokeText;
        device->clip_text = clipText;
        device->clip_stroke_text = clipStrokeText;
        device->ignore_text = ignoreText;
        fz_run_display_list(context, list, device, fz_identity, fz_infinite_rect, nullptr);
        fz_close_device(context, device);
    }
    fz_always(context) { fz_drop_device(context, device); }
    fz_catch(context) { failed = true; }
    return failed || watch.outside;
}

}  // namespace reader::paper
