#include "fitz.h"

namespace reader::paper {

namespace {

// MuPDF would otherwise print its warnings and errors on standard error.
void quiet(void*, const char*) {}

}  // namespace

Fitz::Fitz(std::size_t store) {
    own = fz_new_context(nullptr, nullptr, store);
    if (own != nullptr) {
        fz_set_warning_callback(own, quiet, nullptr);
        fz_set_error_callback(own, quiet, nullptr);
    }
}

Fitz::~Fitz() { fz_drop_context(own); }

Document open(fz_context* context, std::span<const std::uint8_t> bytes) {
    fz_stream* stream = nullptr;
    pdf_document* document = nullptr;
    fz_var(stream);
    fz_var(document);
    fz_try(context) {
        stream = fz_open_memory(context, bytes.data(), bytes.size());
        document = pdf_open_document_with_stream(context, stream);
    }
    fz_always(context) { fz_drop_stream(context, stream); }
    fz_catch(context) { document = nullptr; }
    return Document(document, {context});
}

bool locked(fz_context* context, pdf_document* document) {
    int needs = 1;
    fz_try(context) { needs = pdf_needs_password(context, document); }
    fz_catch(context) { needs = 1; }
    return needs != 0;
}

int pageCount(fz_context* context, pdf_document* document) {
    int count = -1;
    fz_try(context) { count = pdf_count_pages(context, document); }
    fz_catch(context) { count = -1; }
    return count;
}

}  // namespace reader::paper
