#include "pdf/fitz.h"

#include "base/base.h"
#include "pdf/charges.h"
#include "pdf/refusals.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace reader::paper {

namespace {

// MuPDF would otherwise print its errors on standard error.
void quiet(void*, const char*) {}

// MuPDF's memory, over all its contexts, may fill a store and half a gigabyte beyond it, within
// the process's own bound: a JBIG2 region or a font that decodes to gigabytes is refused long
// before. A document that needs more is refused on the spot: MuPDF itself would leave out what it
// cannot allocate and go on drawing, and the result would be read with parts missing. The
// threads' stores together hold one store.
constexpr std::size_t most = FZ_STORE_DEFAULT + (std::size_t{512} << 20);
std::atomic<std::size_t> used{0};

// Each block carries its size, so that the total can be kept.
struct alignas(std::max_align_t) Header final {
    std::size_t size;
};

// False when the bound is shared and the memory is not to be had.
bool account(std::size_t more) {
    if (used.fetch_add(more) + more <= most) {
        return true;
    }
    used -= more;
    meetBound();
    return false;
}

void* take(void*, std::size_t size) {
    if (size > SIZE_MAX / 2) {
        return nullptr;
    }
    if (!account(size)) {
        return nullptr;
    }
    auto* block = static_cast<Header*>(std::malloc(sizeof(Header) + size));
    if (block == nullptr) {
        used -= size;
        return nullptr;
    }
    block->size = size;
    return block + 1;
}

void* retake(void*, void* old, std::size_t size) {
    if (old == nullptr) {
        return take(nullptr, size);
    }
    if (size > SIZE_MAX / 2) {
        return nullptr;
    }
    Header* block = static_cast<Header*>(old) - 1;
    const std::size_t before = block->size;
    if (size > before && !account(size - before)) {
        return nullptr;
    }
    auto* moved = static_cast<Header*>(std::realloc(block, sizeof(Header) + size));
    if (moved == nullptr) {
        if (size > before) {
            used -= size - before;
        }
        return nullptr;
    }
    if (size < before) {
        used -= before - size;
    }
    moved->size = size;
    return moved + 1;
}

void give(void*, void* pointer) {
    if (pointer == nullptr) {
        return;
    }
    Header* block = static_cast<Header*>(pointer) - 1;
    used -= block->size;
    std::free(block);
}

const fz_alloc_context bounded{nullptr, take, retake, give};

}  // namespace

Fitz::Fitz(std::size_t store) {
    own = fz_new_context(&bounded, nullptr, store);
    if (own != nullptr) {
        fz_set_warning_callback(own, heedWarning, nullptr);
        fz_set_error_callback(own, quiet, nullptr);
    }
}

Fitz::~Fitz() { fz_drop_context(own); }

Document open(fz_context* context, std::span<const std::uint8_t> bytes) {
    fz_stream* stream = nullptr;
    pdf_document* document = nullptr;
    fz_var(stream);
    fz_var(document);
    startParsing();
    fz_try(context) {
        stream = fz_open_memory(context, bytes.data(), bytes.size());
        document = pdf_open_document_with_stream(context, stream);
    }
    fz_always(context) { fz_drop_stream(context, stream); }
    fz_catch(context) { document = nullptr; }
    return Document(document, {context});
}

void closeDocument(fz_context* context, pdf_document* document) {
    forgetDestinations(document);
    pdf_drop_document(context, document);
}

bool locked(fz_context* context, pdf_document* document) {
    int needs = 1;
    fz_var(needs);
    fz_try(context) { needs = pdf_needs_password(context, document); }
    fz_catch(context) { needs = 1; }
    return needs != 0;
}

int pageCount(fz_context* context, pdf_document* document) {
    int count = -1;
    fz_var(count);
    fz_try(context) { count = pdf_count_pages(context, document); }
    fz_catch(context) { count = -1; }
    return count;
}

}  // namespace reader::paper
