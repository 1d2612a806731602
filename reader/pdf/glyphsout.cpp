#include "pdf/glyphsout.h"

#include <cmath>
#include <cstdint>
#include <exception>
#include <vector>

namespace reader::paper {

namespace {

// A glyph's box under a font and a text matrix, as its middle and its extent from the origin.
struct Middle final {
    enum class State : std::uint8_t { unknown, known, unusable };
    State state = State::unknown;
    float x = 0;
    float y = 0;
    float across = 0;  // |x0| + |x1|
    float down = 0;    // |y0| + |y1|
};

// The middles of the glyphs under one font and one text matrix (without its translation), by
// glyph; the first glyphs of a font only, where real text draws from, so that a table stays
// small.
struct Sizes final {
    const fz_font* font;
    float a, b, c, d;
    std::vector<Middle> middles;
};

constexpr int mostGlyphsKept = 4096;
constexpr std::size_t mostSizesKept = 32;

// MuPDF's callbacks are C: nothing here may throw a C++ exception or hold an object with a
// destructor across a call that can throw MuPDF's own.
struct Watch final {
    fz_rect area;
    bool outside = false;  // or not judged
    std::vector<Sizes>* sizes;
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

Middle middleOf(fz_context* context, fz_font* font, int glyph, fz_matrix trm) {
    constexpr float large = 1e6f;
    fz_rect box;
    Middle middle;
    middle.state = Middle::State::unusable;
    if (!boundOf(context, font, glyph, trm, &box) || !(std::fabs(box.x0) < large) ||
        !(std::fabs(box.y0) < large) || !(std::fabs(box.x1) < large) ||
        !(std::fabs(box.y1) < large) || box.x0 > box.x1 || box.y0 > box.y1) {
        return middle;
    }
    middle.state = Middle::State::known;
    middle.x = (box.x0 + box.x1) / 2;
    middle.y = (box.y0 + box.y1) / 2;
    middle.across = std::fabs(box.x0) + std::fabs(box.x1);
    middle.down = std::fabs(box.y0) + std::fabs(box.y1);
    return middle;
}

Sizes* sizesOf(Watch& watch, const fz_text_span& span) {
    for (Sizes& sizes : *watch.sizes) {
        if (sizes.font == span.font && sizes.a == span.trm.a && sizes.b == span.trm.b &&
            sizes.c == span.trm.c && sizes.d == span.trm.d) {
            return &sizes;
        }
    }
    if (watch.sizes->size() >= mostSizesKept) {
        return nullptr;
    }
    try {
        watch.sizes->push_back({span.font, span.trm.a, span.trm.b, span.trm.c, span.trm.d, {}});
    } catch (const std::exception&) {
        return nullptr;
    }
    return &watch.sizes->back();
}

// The middle of the glyph's box under the span's matrix, the box as MuPDF's test finds it.
Middle glyphMiddle(fz_context* context, Sizes* sizes, fz_text_span* span, int glyph) {
    const auto index = static_cast<std::size_t>(glyph);
    if (sizes != nullptr && glyph < mostGlyphsKept && index >= sizes->middles.size()) {
        try {
            sizes->middles.resize(index + 1);
        } catch (const std::exception&) {
            sizes = nullptr;
        }
    }
    if (sizes == nullptr || glyph >= mostGlyphsKept) {
        return middleOf(context, span->font, glyph, span->trm);
    }
    Middle& kept = sizes->middles[index];
    if (kept.state == Middle::State::unknown) {
        kept = middleOf(context, span->font, glyph, span->trm);
    }
    return kept;
}

// How far a text's matrix stretches each axis, and where it moves the origin.
struct Reach final {
    explicit Reach(fz_matrix ctm)
        : across(std::fabs(ctm.a) + std::fabs(ctm.b)), down(std::fabs(ctm.c) + std::fabs(ctm.d)),
          moved(std::fabs(ctm.e) + std::fabs(ctm.f)) {}
    double across;
    double down;
    double moved;
};

// MuPDF's test moves the glyph's box to the glyph's place, maps its corners by the text's
// matrix and leaves the glyph out when the box they span misses the area. That box holds the
// mapped middle of the glyph's box, within rounding far below a thousandth of the magnitudes
// involved: a middle that far inside the area keeps the glyph in.
bool surelyInside(const Middle& middle, const fz_text_item& item, fz_matrix ctm,
                  const Reach& reach, fz_rect area) {
    const double x = static_cast<double>(middle.x) + item.x;
    const double y = static_cast<double>(middle.y) + item.y;
    const double px = ctm.a * x + ctm.c * y + ctm.e;
    const double py = ctm.b * x + ctm.d * y + ctm.f;
    const double scale = reach.across * (middle.across + std::fabs(item.x)) +
                         reach.down * (middle.down + std::fabs(item.y)) + reach.moved;
    const double margin = 1e-3 * scale + 1e-3;
    // Written so that a value that is no number is never inside.
    return px > area.x0 + margin && px < area.x1 - margin && py > area.y0 + margin &&
           py < area.y1 - margin;
}

// Whether every glyph of the text is surely inside the area.
bool inside(fz_context* context, Watch& watch, const fz_text* text, fz_matrix ctm) {
    const Reach reach(ctm);
    for (fz_text_span* span = text->head; span != nullptr; span = span->next) {
        Sizes* sizes = sizesOf(watch, *span);
        for (int i = 0; i < span->len; ++i) {
            const fz_text_item& item = span->items[i];
            // A glyph of none is left to MuPDF's own test.
            if (item.gid < 0) {
                return false;
            }
            const Middle middle = glyphMiddle(context, sizes, span, item.gid);
            if (middle.state != Middle::State::known ||
                !surelyInside(middle, item, ctm, reach, watch.area)) {
                return false;
            }
        }
    }
    return true;
}

void look(fz_context* context, fz_device* self, const fz_text* text, fz_matrix ctm) {
    Watch& watch = *reinterpret_cast<Watching*>(self)->watch;
    if (!watch.outside && !inside(context, watch, text, ctm)) {
        watch.outside = true;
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
    std::vector<Sizes> sizes;
    Watch watch{area, false, &sizes};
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
