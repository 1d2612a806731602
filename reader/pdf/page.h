#pragma once

#include "pdf/fitz.h"
#include "pdf/nesting.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace reader::paper {

// What a read page shows: its text, the JSON text of its lines, its notes, and the grey bytes of
// its renderings (the fine one only on the first pages).
struct PageParts final {
    std::string text;
    std::string lines;
    nlohmann::json alist;
    std::vector<unsigned char> img;
    std::optional<std::vector<unsigned char>> imgf;
};

// What MuPDF made of one page, in the order of the page's checks.
struct PageReading final {
    enum class State {
        read,      // the parts below hold what the page shows
        missing,   // the page cannot be loaded
        tooDeep,   // its resources nest deeper than the reader follows
        badBox,    // its media box is too small, too large or no number
        unwanted,  // the scan did not count the page, or the rest was not needed after the notes
        costly,    // drawing it would cost more work than a page may
        failed,    // MuPDF failed after the notes were counted
    };
    State state = State::failed;
    std::int64_t notes = 0;  // the page's annotations, counted once the media box passed
    std::int64_t work = 0;   // what interpreting and drawing it cost, once the notes passed
    PageParts parts;
    std::string json;  // once read, the page's JSON text, made from the parts and the scan
};

// What a page's reading waits for and tells as it goes, between its own checks.
struct PageChecks final {
    // Waits for the content scan of the page; false when the scan did not count it. MuPDF runs
    // none of the page's content before the scan has accepted it.
    std::function<bool()> scanned;
    // Told the page's annotation count, says whether the rest of the page is still needed.
    std::function<bool(std::int64_t)> notesCounted;
};

// How many pages, from the first, the content scan may cover: it stops before the first page
// that cannot be loaded or whose media box fails, and after the first on which the notes pass `maxNotes`, as a reading
// of the pages one after another would. Only the page objects are read.
int pagesToScan(fz_context* context, pdf_document* document, int count);

// Reads page index of the document; fine adds the 384 × 512 rendering. The nesting check is the
// document's, kept from page to page.
PageReading readPage(fz_context* context, pdf_document* document, Nesting& nesting, int index,
                     bool fine, const PageChecks& checks);

}  // namespace reader::paper
