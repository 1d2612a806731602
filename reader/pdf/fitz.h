#pragma once

#include <mupdf/fitz.h>
#include <mupdf/pdf.h>

#include <memory>
#include <span>

// MuPDF's side of the reader. Functions here keep every fz_try inside themselves: nothing with a
// destructor and no C++ exception ever crosses one, and they report failure by their result.
namespace reader::paper {

// The base MuPDF context: thread locks for its clones, and every warning and error kept quiet.
class Fitz final {
public:
    Fitz();
    ~Fitz();
    Fitz(const Fitz&) = delete;
    Fitz& operator=(const Fitz&) = delete;

    // Null when MuPDF could not start.
    fz_context* context() const { return base; }

    // A context of its own for another thread, sharing the store; null on failure. Call it only
    // while no other thread uses the base context.
    fz_context* clone() const;

private:
    fz_context* base = nullptr;
};

// A context made by Fitz::clone, dropped when done.
struct ContextDrop final {
    void operator()(fz_context* context) const { fz_drop_context(context); }
};
using Context = std::unique_ptr<fz_context, ContextDrop>;

// A MuPDF object, dropped with the context it was made with.
template <typename T, void (*drop)(fz_context*, T*)>
struct Drop final {
    fz_context* context;
    void operator()(T* object) const { drop(context, object); }
};
template <typename T, void (*drop)(fz_context*, T*)>
using Owned = std::unique_ptr<T, Drop<T, drop>>;

using Document = Owned<pdf_document, pdf_drop_document>;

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
