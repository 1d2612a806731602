#pragma once

#include "pdf/fitz.h"

#include <nlohmann/json.hpp>

#include <optional>

namespace reader::paper {

// The "title", "author", "subject" and "keywords" of the document information: a string as it
// stands, an array of strings joined with ",", anything else "". Nothing when MuPDF fails.
std::optional<nlohmann::json> info(fz_context* context, pdf_document* document);

}  // namespace reader::paper
