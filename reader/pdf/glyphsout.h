#pragma once

#include "pdf/fitz.h"

namespace reader::paper {

// Whether extracting the list's text with FZ_STEXT_MEDIABOX_CLIP and area as the page's box
// might leave a glyph out. MuPDF's test bounds every glyph at every use, which costs more than
// the rest of the extraction; here each glyph is bounded once for its font and size, and judged
// by its middle, far enough inside the area that no rounding can put its box outside. True when
// MuPDF fails, or some glyph is not so judged.
bool glyphsOutside(fz_context* context, fz_display_list* list, fz_rect area);

}  // namespace reader::paper
