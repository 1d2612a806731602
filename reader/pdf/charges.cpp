#include "pdf/charges.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string_view>
#include <unordered_map>
#include <utility>

// MuPDF's own functions, reached through the linker's --wrap: each call MuPDF makes to one of
// them comes here first, and the original is __real_ and its name.
extern "C" {
fz_stream* __real_pdf_open_contents_stream(fz_context* context, pdf_document* document, pdf_obj* object);
fz_stream* __real_pdf_open_stream(fz_context* context, pdf_obj* reference);
fz_buffer* __real_pdf_load_stream(fz_context* context, pdf_obj* reference);
pdf_function* __real_pdf_load_function(fz_context* context, pdf_obj* reference, int in, int out);
void __real_pdf_eval_function(fz_context* context, pdf_function* function, const float* in, int inlength,
                              float* out, int outlength);
}

namespace reader::paper {

namespace {

thread_local Meter* current = nullptr;
thread_local bool decodingContent = false;
thread_local bool lost = false;

// A stream that passes another's bytes on, as they are, and charges the meter in force for them.
struct Counted final {
    fz_stream* chain;
    bool content;  // a content stream, whose decoding filters' warnings mean content lost
};

// The chain's filters run with decodingContent telling whether this is content.
std::size_t available(fz_context* context, const Counted& counted, std::size_t wanted) {
    // MuPDF tells a warning again only once another came between: one that a picture or a font
    // gave just before must still be heard from the content.
    if (counted.content) {
        fz_flush_warnings(context);
    }
    const bool before = decodingContent;
    decodingContent = counted.content;
    std::size_t got = 0;
    fz_var(got);
    fz_try(context) { got = fz_available(context, counted.chain, wanted); }
    fz_always(context) { decodingContent = before; }
    fz_catch(context) { fz_rethrow(context); }
    return got;
}

int nextCounted(fz_context* context, fz_stream* stream, std::size_t wanted) {
    const Counted& counted = *static_cast<Counted*>(stream->state);
    fz_stream* chain = counted.chain;
    // The chain's bytes stay where they are until it is next asked for more, which only this does.
    const std::size_t got = available(context, counted, std::max<std::size_t>(wanted, 4096));
    stream->rp = chain->rp;
    stream->wp = chain->rp + got;
    chain->rp += got;
    stream->pos += static_cast<std::int64_t>(got);
    if (got == 0) {
        return EOF;
    }
    if (current != nullptr) {
        current->spendBytes(context, got);
    }
    return *stream->rp++;
}

void dropCounted(fz_context* context, void* state) {
    auto* counted = static_cast<Counted*>(state);
    fz_drop_stream(context, counted->chain);
    fz_free(context, counted);
}

// Takes the chain; throws as MuPDF does.
fz_stream* counted(fz_context* context, fz_stream* chain, bool content) {
    Counted* state = nullptr;
    fz_var(state);
    fz_try(context) { state = fz_malloc_struct(context, Counted); }
    fz_catch(context) {
        fz_drop_stream(context, chain);
        fz_rethrow(context);
    }
    state->chain = chain;
    state->content = content;
    return fz_new_stream(context, state, nextCounted, dropCounted);
}

// What one evaluation of a function costs, in units of the meter. A PostScript calculator
// function has no loops, so it runs each of its operators at most once; a stitching function runs
// one of its parts; the others take a few steps. Functions are known by their object, and each
// function MuPDF loads by what it was loaded from.
constexpr std::int64_t unitsOfAnOperator = 2;
constexpr std::int64_t unitsOfAStep = 4;
constexpr int deepestFunction = 64;
constexpr std::int64_t mostUnits = std::int64_t{1} << 40;

thread_local std::unordered_map<const pdf_function*, std::int64_t> loaded;
thread_local std::unordered_map<const pdf_obj*, std::int64_t> known;

// The tokens of a PostScript calculator program, or -1 when it cannot be read.
std::int64_t tokens(fz_context* context, pdf_obj* program) {
    fz_buffer* text = nullptr;
    fz_var(text);
    std::int64_t count = -1;
    fz_try(context) {
        text = pdf_load_stream(context, program);
        unsigned char* data = nullptr;
        const std::size_t size = fz_buffer_storage(context, text, &data);
        count = 0;
        bool inToken = false;
        for (std::size_t i = 0; i < size; ++i) {
            const unsigned char c = data[i];
            const bool space = c == ' ' || c == '\n' || c == '\r' || c == '\t' || c == '\f' || c == '\0';
            const bool brace = c == '{' || c == '}';
            if (brace || (!space && !inToken)) {
                ++count;
            }
            inToken = !space && !brace;
        }
    }
    fz_always(context) { fz_drop_buffer(context, text); }
    fz_catch(context) { count = -1; }
    return count;
}

struct Shape final {
    int type = 0;
    pdf_obj* parts = nullptr;
    bool isArray = false;
    int length = 0;
};

Shape shapeOf(fz_context* context, pdf_obj* function) {
    Shape shape;
    fz_try(context) {
        pdf_obj* resolved = pdf_resolve_indirect(context, function);
        shape.isArray = pdf_is_array(context, resolved) != 0;
        if (shape.isArray) {
            shape.parts = resolved;
        } else {
            shape.type = pdf_dict_get_int(context, resolved, PDF_NAME(FunctionType));
            shape.parts = pdf_dict_get(context, resolved, PDF_NAME(Functions));
        }
        shape.length = pdf_array_len(context, shape.parts);
    }
    fz_catch(context) { shape = Shape{}; }
    return shape;
}

pdf_obj* part(fz_context* context, pdf_obj* parts, int index) {
    pdf_obj* found = nullptr;
    fz_var(found);
    fz_try(context) { found = pdf_array_get(context, parts, index); }
    fz_catch(context) { found = nullptr; }
    return found;
}

std::int64_t costOf(fz_context* context, pdf_obj* function, int depth) {
    if (depth > deepestFunction) {
        return mostUnits;
    }
    pdf_obj* resolved = nullptr;
    fz_var(resolved);
    fz_try(context) { resolved = pdf_resolve_indirect(context, function); }
    fz_catch(context) { resolved = nullptr; }
    if (resolved == nullptr) {
        return unitsOfAStep;
    }
    if (const auto found = known.find(resolved); found != known.end()) {
        return found->second;
    }
    const Shape shape = shapeOf(context, resolved);
    std::int64_t cost = unitsOfAStep;
    if (shape.isArray || shape.type == 3) {
        // An array's functions all run; a stitching function's one of them.
        std::int64_t parts = 0;
        for (int i = 0; i < shape.length; ++i) {
            const std::int64_t one = costOf(context, part(context, shape.parts, i), depth + 1);
            parts = shape.isArray ? std::min(mostUnits, parts + one) : std::max(parts, one);
        }
        cost += parts;
    } else if (shape.type == 4) {
        // MuPDF opens a stream by its reference, not by what the reference resolves to.
        const std::int64_t count = tokens(context, function);
        cost += count < 0 ? 0 : std::min(mostUnits, count * unitsOfAnOperator);
    }
    known[resolved] = cost;
    return cost;
}

}  // namespace

Charging::Charging(fz_context* context, Meter& meter) : context(context), before(current) {
    // What a function costs is known by its object only while its document lives.
    if (before == nullptr) {
        known.clear();
        lost = false;
    }
    // MuPDF tells a warning again only once another came between.
    fz_flush_warnings(context);
    current = &meter;
}

Charging::~Charging() { current = before; }

bool Charging::contentLost() const {
    fz_flush_warnings(context);
    return lost;
}

void heedWarning(void*, const char* message) {
    const std::string_view text(message);
    // A filter that fails ends its stream there with this warning; others, such as a Length that
    // MuPDF mended by finding the stream's end itself, lose nothing.
    if ((decodingContent && text.starts_with("read error")) ||
        text.starts_with("too many syntax errors; ignoring rest of page") ||
        text.starts_with("cannot load content stream part")) {
        lost = true;
    }
}

}  // namespace reader::paper

using reader::paper::current;

extern "C" {

fz_stream* __wrap_pdf_open_contents_stream(fz_context* context, pdf_document* document, pdf_obj* object) {
    if (current == nullptr) {
        return __real_pdf_open_contents_stream(context, document, object);
    }
    current->spend(context, 0);
    return reader::paper::counted(context, __real_pdf_open_contents_stream(context, document, object), true);
}

fz_stream* __wrap_pdf_open_stream(fz_context* context, pdf_obj* reference) {
    if (current == nullptr) {
        return __real_pdf_open_stream(context, reference);
    }
    current->spend(context, 0);
    return reader::paper::counted(context, __real_pdf_open_stream(context, reference), false);
}

// Read through the counted stream, so that a stream that decodes hugely is stopped as the bytes
// come, not after they all have.
fz_buffer* __wrap_pdf_load_stream(fz_context* context, pdf_obj* reference) {
    if (current == nullptr) {
        return __real_pdf_load_stream(context, reference);
    }
    // As MuPDF reads a stream whole, with room for its Length at first; a stream that breaks off
    // fails, as MuPDF's own reading does.
    const std::int64_t length = pdf_dict_get_int(context, reference, PDF_NAME(Length));
    fz_stream* stream = __wrap_pdf_open_stream(context, reference);
    fz_buffer* buffer = nullptr;
    int truncated = 0;
    fz_var(buffer);
    fz_try(context) {
        buffer = fz_read_best(context, stream, static_cast<std::size_t>(std::clamp<std::int64_t>(length, 1024, 1 << 24)),
                              &truncated, 0);
    }
    fz_always(context) { fz_drop_stream(context, stream); }
    fz_catch(context) { fz_rethrow(context); }
    if (truncated) {
        fz_drop_buffer(context, buffer);
        fz_throw(context, FZ_ERROR_GENERIC, "cannot read the whole stream");
    }
    return buffer;
}

pdf_function* __wrap_pdf_load_function(fz_context* context, pdf_obj* reference, int in, int out) {
    pdf_function* function = __real_pdf_load_function(context, reference, in, out);
    bool failed = false;
    try {
        reader::paper::loaded[function] = reader::paper::costOf(context, reference, 0);
    } catch (...) {
        failed = true;
    }
    if (failed) {
        pdf_drop_function(context, function);
        fz_throw(context, FZ_ERROR_MEMORY, "cannot keep the cost of a function");
    }
    return function;
}

void __wrap_pdf_eval_function(fz_context* context, pdf_function* function, const float* in, int inlength,
                              float* out, int outlength) {
    if (current != nullptr) {
        const auto found = reader::paper::loaded.find(function);
        current->spend(context, found != reader::paper::loaded.end() ? found->second : reader::paper::unitsOfAStep);
    }
    __real_pdf_eval_function(context, function, in, inlength, out, outlength);
}

}  // extern "C"
