#pragma once

#include "pdf/fitz.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <optional>

namespace reader::paper {

// The number of annotations on a page: the dictionaries in its /Annots array. -1 when MuPDF
// cannot read the array.
std::int64_t annotationCount(fz_context* context, pdf_obj* page);

// One note of six strings ("sub", "contents", "target", "field", "val", "under") for each
// annotation of the page, in its /Annots order, links, pop-ups and widgets included. text is the
// page's text in MuPDF's page space and pageSpace the map into it from PDF space. Nothing when
// MuPDF fails.
std::optional<nlohmann::json> notes(fz_context* context, pdf_document* document, pdf_obj* page,
                                    int pageIndex, fz_stext_page* text, fz_matrix pageSpace);

}  // namespace reader::paper
