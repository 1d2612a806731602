#include "pdf/fitz.h"

#include "base/base.h"

#include <cstdint>
#include <cstring>

// MuPDF's own, reached through the linker's --wrap (see reader/pdf/CMakeLists.txt).
extern "C" void __real_pdf_dict_put(fz_context* context, pdf_obj* dictionary, pdf_obj* key, pdf_obj* value);

namespace reader::paper {

namespace {

// MuPDF keeps the keys of a dictionary of more than a hundred in order as it parses them, and
// moves every key after a new key's place to make room for it: a dictionary of some hundred
// thousand keys that come in falling order costs minutes. The keys moved are counted for each
// thread's document, and a document whose parsing would move more than a few seconds' worth of
// them meets the reading's bound.
constexpr int sortedFrom = 100;
constexpr std::int64_t mostMoved = std::int64_t{4} << 30;
thread_local std::int64_t moved = 0;

// How many keys a new key moves: those after its place in the order.
std::int64_t keysAfter(fz_context* context, pdf_obj* dictionary, pdf_obj* key) {
    const int length = pdf_dict_len(context, dictionary);
    if (length <= sortedFrom || !pdf_is_name(context, key)) {
        return 0;
    }
    const char* name = pdf_to_name(context, key);
    int low = 0;
    int high = length;
    while (low < high) {
        const int middle = low + (high - low) / 2;
        if (std::strcmp(pdf_to_name(context, pdf_dict_get_key(context, dictionary, middle)), name) < 0) {
            low = middle + 1;
        } else {
            high = middle;
        }
    }
    return length - low;
}

}  // namespace

void startParsing() { moved = 0; }

}  // namespace reader::paper

extern "C" void __wrap_pdf_dict_put(fz_context* context, pdf_obj* dictionary, pdf_obj* key, pdf_obj* value) {
    reader::paper::moved += reader::paper::keysAfter(context, dictionary, key);
    if (reader::paper::moved > reader::paper::mostMoved) {
        reader::meetBound();
        fz_throw(context, FZ_ERROR_GENERIC, "the document's dictionaries cost more than a reading may spend");
    }
    __real_pdf_dict_put(context, dictionary, key, value);
}
