#pragma once

#include "pdf/fitz.h"
#include "pdf/page.h"
#include "pdf/second.h"

#include <cstdint>
#include <span>
#include <vector>

namespace reader::paper {

// What the content scan gave for one page.
struct PageScan final {
    enum class State { notReached, counted, refused, failed };
    State state = State::notReached;
    std::int64_t invisible = 0;
    std::int64_t pictures = 0;
};

// Every page's reading and scan, by page index. Pages after one that is sure to end the run may
// be left unread.
struct Pages final {
    std::vector<PageReading> readings;
    std::vector<PageScan> scans;
};

// Reads the pages with MuPDF spread over threads, each thread with a context and a document of
// its own over the same bytes, and runs the content scan beside them in page order. first is
// the document the checks were made on, with count pages, opened with fitz.
Pages readPages(const Fitz& fitz, std::span<const std::uint8_t> bytes, pdf_document* first,
                const Second& second, int count);

}  // namespace reader::paper
