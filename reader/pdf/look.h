#pragma once

#include "pdf/fitz.h"
#include "pdf/work.h"

#include <initializer_list>
#include <optional>
#include <vector>

namespace reader::paper {

// The map from MuPDF's page space to a width × height bitmap on which the media box (in PDF
// space, y upwards) fills the whole bitmap, each axis scaled on its own. pageSpace maps PDF space
// to MuPDF's page space.
fz_matrix bitmapMap(fz_rect mediaBox, fz_matrix pageSpace, int width, int height);

// Draws the page's display lists, one over the other, through the map into a grey bitmap over
// white and returns its bytes, rows from the top; nothing when MuPDF fails or the drawing spends
// the meter.
std::optional<std::vector<unsigned char>> look(fz_context* context,
                                               std::initializer_list<fz_display_list*> lists,
                                               fz_matrix map, int width, int height,
                                               Meter& meter);

}  // namespace reader::paper
