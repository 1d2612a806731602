#pragma once

#include "pdf/work.h"

namespace reader::paper {

// While it lives, the work MuPDF does on this thread beyond its paintings is charged to the
// meter: every byte of content it reads (a page's, a form's, an appearance's, a Type 3 glyph's, a
// pattern's or a soft mask's, at each reading), every stream it decodes whole (fonts, colour
// profiles, character maps, functions) and every evaluation of a function (shadings sampled,
// colours turned by a tint transform). MuPDF's own calls are diverted here at link time (see
// reader/pdf/CMakeLists.txt), since its interpreter offers no hook for them.
//
// It also heeds MuPDF's warnings, MuPDF's only word that it left content out: a content stream
// that would not decode, a part of a page's contents that would not load, the rest of a page
// given up after too many syntax errors. A page that lost content is not the page it shows.
class Charging final {
public:
    Charging(fz_context* context, Meter& meter);
    ~Charging();
    Charging(const Charging&) = delete;
    Charging& operator=(const Charging&) = delete;

    // Whether MuPDF left content out since the charging began.
    bool contentLost() const;

private:
    fz_context* context;
    Meter* before;
};

// MuPDF's warning callback: says nothing, and notes content left out.
void heedWarning(void* unused, const char* message);

}  // namespace reader::paper
