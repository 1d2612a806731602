#pragma once

#include <mupdf/fitz.h>
#include <mupdf/pdf.h>

#include <memory>
#include <span>

// MuPDF's side of the reader. Functions here keep every fz_try inside themselves: nothing with a
// destructor and no C++ exception ever crosses one, and they report failure by their result.
namespace reader::paper {

// A MuPDF context of its own, with every warning and error kept quiet, and its memory counted
// with that of the others: together they may fill one store and half a gigabyte beyond it, and a
// document that needs more meets the bound (meetBound). Each thread that reads pages has one and
// shares nothing with the others: MuPDF's cloned contexts share an allocator, a store and a glyph
// cache behind locks, and on text pages those locks cost more than the threads gain.
class Fitz final {
public:
    explicit Fitz(std::size_t store = FZ_STORE_DEFAULT);
    ~Fitz();
    Fitz(const Fitz&) = delete;
    Fitz& operator=(const Fitz&) = delete;

    // Null when MuPDF could not start.
    fz_context* context() const { return own; }

private:
    fz_context* own = nullptr;
};

// A MuPDF object, dropped with the context it was made with.
template <typename T, void (*drop)(fz_context*, T*)>
struct Drop final {
    fz_context* context;
    void operator()(T* object) const { drop(context, object); }
};
template <typename T, void (*drop)(fz_context*, T*)>
using Owned = std::unique_ptr<T, Drop<T, drop>>;

// Drops the document, and what the reader keeps of it on this thread (its named destinations).
void closeDocument(fz_context* context, pdf_document* document);
void forgetDestinations(pdf_document* document);

using Document = Owned<pdf_document, closeDocument>;

// Starts this thread's count of the work of parsing a document afresh (see parsing.cpp).
void startParsing();

// Opens the bytes as a PDF without copying them; they must outlive the document. Empty when
// MuPDF cannot read them.
Document open(fz_context* context, std::span<const std::uint8_t> bytes);

// Whether the document needs a password other than the empty one.
bool locked(fz_context* context, pdf_document* document);

// The page count, or -1 when the page tree cannot be read.
int pageCount(fz_context* context, pdf_document* document);

// Whether MuPDF has rebuilt the document's cross-reference table so far.
inline bool repaired(const pdf_document* document) { return document->repair_attempted != 0; }

}  // namespace reader::paper
