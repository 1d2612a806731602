#pragma once

#include "pdf/fitz.h"

namespace reader::paper {

// Whether extracting the list's text with FZ_STEXT_MEDIABOX_CLIP and area as the page's box
// would leave a glyph out: MuPDF's own test of each glyph, with each glyph's bounds found once
// instead of at every use, which costs more than the rest of the extraction. True when MuPDF
// fails or a glyph cannot be judged.
bool glyphsOutside(fz_context* context, fz_display_list* list, fz_rect area);

}  // namespace reader::paper
