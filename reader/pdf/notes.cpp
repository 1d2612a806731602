/*
 * Turns a page's /Annots array into JSON notes, or just counts the entries that would become
 * notes. Both public functions start from the same list and length, and a length of -1 carries a
 * failed read to either of them. For each entry, read runs fill inside an fz_try, and fill leaves
 * strings from MuPDF's allocator in a Raw owned by the caller. The JSON is built only after that
 * fz_try has ended, so a MuPDF error never jumps over a live C++ object.
 */
#include "pdf/notes.h"

#include <string>

namespace reader::paper {

namespace {

// The six strings of one note while MuPDF makes them: MuPDF's own allocations, so that no C++
// object lives inside an fz_try.
struct Raw final {
    explicit Raw(fz_context* context) : context(context) {}
    // Runs for a half-filled note too: strings not reached before an error are still null, which
    // fz_free ignores.
    ~Raw() {
        for (char* text : {sub, contents, target, field, value, under}) {
            fz_free(context, text);
        }
    }
    // A copy would hold the same six pointers, and both destructors would free them.
    Raw(const Raw&) = delete;
    Raw& operator=(const Raw&) = delete;

    fz_context* context;
    char* sub = nullptr;
    char* contents = nullptr;
    char* target = nullptr;
    char* field = nullptr;
    char* value = nullptr;
    char* under = nullptr;
};

// Gives a fresh allocation even for null or empty text, so whatever ends up in a Raw can be freed
// the same way.
char* copy(fz_context* context, const char* text) {
    return fz_strdup(context, text != nullptr ? text : "");
}

// Squeezes the copy in place: the write position never passes the read position, so "A/B" becomes
// "AB" without a second buffer.
char* withoutSlashes(fz_context* context, const char* name) {
    char* text = copy(context, name);
    char* to = text;
    for (const char* from = text; *from != '\0'; ++from) {
        if (*from != '/') {
            *to++ = *from;
        }
    }
    *to = '\0';
    return text;
}

// The index of the page a destination names, or -1 when it names none the document holds.
// Throws MuPDF errors.
int namedPage(fz_context* context, pdf_document* document, pdf_obj* destination) {
    // A named destination is looked up first because the result may itself be a dictionary, whose
    // /D then holds the array tested below.
    if (pdf_is_name(context, destination) || pdf_is_string(context, destination)) {
        destination = pdf_lookup_dest(context, document, destination);
    }
    if (pdf_is_dict(context, destination)) {
        destination = pdf_dict_get(context, destination, PDF_NAME(D));
    }
    if (!pdf_is_array(context, destination)) {
        return -1;
    }
    pdf_obj* page = pdf_array_get(context, destination, 0);
    const int count = pdf_count_pages(context, document);
    // A number here is a zero-based page index: in a document of 5 pages, 4 is kept and 5 gives
    // -1.
    if (pdf_is_int(context, page)) {
        const int index = pdf_to_int(context, page);
        return index >= 0 && index < count ? index : -1;
    }
    if (!pdf_is_dict(context, page)) {
        return -1;
    }
    const int index = pdf_lookup_page_number(context, document, page);
    // The lookup walks up from the object, so check that it found this very page.
    if (index < 0 || index >= count ||
        pdf_resolve_indirect(context, pdf_lookup_page_obj(context, document, index)) !=
            pdf_resolve_indirect(context, page)) {
        return -1;
    }
    return index;
}

// A destination's page, falling back to the annotation's own page when it names none.
char* goTo(fz_context* context, pdf_document* document, pdf_obj* destination, int ownPage) {
    int index = -1;
    fz_var(index);
    // An error in the lookup is treated like a destination without a page, so one broken link does
    // not fail the whole page's notes.
    fz_try(context) { index = namedPage(context, document, destination); }
    fz_catch(context) { index = -1; }
    char text[32];
    fz_snprintf(text, sizeof text, "goto:%d", index >= 0 ? index : ownPage);
    return copy(context, text);
}

// Tries a URI action, then a GoTo action, then /Dest, and gives an empty string when none applies.
// An empty URI does not end the search: it falls through to /Dest.
char* target(fz_context* context, pdf_document* document, pdf_obj* annotation, int ownPage) {
    pdf_obj* action = pdf_dict_get(context, annotation, PDF_NAME(A));
    pdf_obj* kind = pdf_dict_get(context, action, PDF_NAME(S));
    if (pdf_name_eq(context, kind, PDF_NAME(URI))) {
        const char* uri = pdf_to_text_string(context, pdf_dict_get(context, action, PDF_NAME(URI)));
        if (*uri != '\0') {
            return copy(context, uri);
        }
    }
    if (pdf_name_eq(context, kind, PDF_NAME(GoTo))) {
        return goTo(context, document, pdf_dict_get(context, action, PDF_NAME(D)), ownPage);
    }
    pdf_obj* destination = pdf_dict_get(context, annotation, PDF_NAME(Dest));
    if (destination != nullptr) {
        return goTo(context, document, destination, ownPage);
    }
    return copy(context, "");
}

// The fully qualified field name: the /T of the widget and of each parent field, outermost
// first, joined with ".". Throws MuPDF errors.
char* fieldName(fz_context* context, pdf_obj* widget) {
    // Made before the fz_try: if this throws, no object has been marked and there is nothing to
    // release.
    fz_buffer* name = fz_new_buffer(context, 64);
    pdf_obj* marked[64];
    int depth = 0;
    fz_var(depth);
    char* result = nullptr;
    fz_try(context) {
        // Collect the chain first, guarding against a /Parent loop.
        for (pdf_obj* node = widget; node != nullptr && depth < 64;
             node = pdf_dict_get(context, node, PDF_NAME(Parent))) {
            // A non-zero result means the node is already marked, so the chain has looped. That
            // node is not recorded again, and each mark is cleared once.
            if (pdf_mark_obj(context, node)) {
                break;
            }
            marked[depth++] = node;
        }
        // The chain was collected from the widget outwards, so it is read backwards: a widget "b"
        // under a parent "a" gives "a.b".
        for (int i = depth - 1; i >= 0; --i) {
            pdf_obj* part = pdf_dict_get(context, marked[i], PDF_NAME(T));
            if (!pdf_is_string(context, part)) {
                continue;
            }
            // Tests what has been written, not the position in the chain, so outer nodes without a
            // /T leave no leading dot.
            if (fz_buffer_storage(context, name, nullptr) > 0) {
                fz_append_byte(context, name, '.');
            }
            fz_append_string(context, name, pdf_to_text_string(context, part));
        }
        fz_terminate_buffer(context, name);
        result = copy(context, fz_string_from_buffer(context, name));
    }
    // The marks live on the document's objects, so they must go after an error as well, or a later
    // walk would mistake them for a loop.
    fz_always(context) {
        for (int i = 0; i < depth; ++i) {
            pdf_unmark_obj(context, marked[i]);
        }
        fz_drop_buffer(context, name);
    }
    fz_catch(context) { fz_rethrow(context); }
    return result;
}

// The value may sit on a parent field, hence the inheritable lookup. Names are read separately
// because pdf_to_text_string gives an empty string for anything but a string object; a failed
// lookup also ends as an empty string.
char* fieldValue(fz_context* context, pdf_obj* widget) {
    pdf_obj* value = nullptr;
    fz_var(value);
    fz_try(context) { value = pdf_dict_get_inheritable(context, widget, PDF_NAME(V)); }
    fz_catch(context) { value = nullptr; }
    if (pdf_is_name(context, value)) {
        return copy(context, pdf_to_name(context, value));
    }
    return copy(context, pdf_to_text_string(context, value));
}

// /Rect is in PDF space while the extracted text is in page space, so the rectangle is mapped
// before the two are compared.
char* under(fz_context* context, pdf_obj* annotation, fz_stext_page* text, fz_matrix pageSpace) {
    const fz_rect area = fz_transform_rect(
        pdf_to_rect(context, pdf_dict_get(context, annotation, PDF_NAME(Rect))), pageSpace);
    if (fz_is_empty_rect(area)) {
        return copy(context, "");
    }
    return fz_copy_rectangle(context, text, area, 0);
}

// Fills the note's strings; throws MuPDF errors, leaving what it made in the note to be freed.
void fill(fz_context* context, pdf_document* document, pdf_obj* annotation, int ownPage,
          fz_stext_page* text, fz_matrix pageSpace, Raw* note) {
    pdf_obj* subtype = pdf_dict_get(context, annotation, PDF_NAME(Subtype));
    note->sub = withoutSlashes(context, pdf_to_name(context, subtype));
    note->contents = copy(context, pdf_dict_get_text_string(context, annotation, PDF_NAME(Contents)));
    note->target = target(context, document, annotation, ownPage);
    const bool widget = pdf_name_eq(context, subtype, PDF_NAME(Widget));
    note->field = widget ? fieldName(context, annotation) : copy(context, "");
    note->value = widget ? fieldValue(context, annotation) : copy(context, "");
    note->under = under(context, annotation, text, pageSpace);
}

// A skipped entry leaves the rest of the page's notes intact, while a failed one makes notes give
// up the page.
enum class Read { note, skipped, failed };

// Reads the list's entry at index into the note; entries that are no dictionary are skipped.
Read read(fz_context* context, pdf_document* document, pdf_obj* list, int index, int ownPage,
          fz_stext_page* text, fz_matrix pageSpace, Raw* note) {
    Read result = Read::failed;
    fz_var(result);
    fz_try(context) {
        pdf_obj* annotation = pdf_array_get(context, list, index);
        if (pdf_is_dict(context, annotation)) {
            fill(context, document, annotation, ownPage, text, pageSpace, note);
            result = Read::note;
        } else {
            result = Read::skipped;
        }
    }
    // The error stops here, so the caller returns normally and its Raw is destroyed.
    fz_catch(context) { result = Read::failed; }
    return result;
}

// The list is borrowed from the page and must not be dropped. A page without /Annots gives length
// 0, which differs from the -1 of a failure.
pdf_obj* annotationList(fz_context* context, pdf_obj* page, int* length) {
    pdf_obj* list = nullptr;
    fz_var(list);
    fz_try(context) {
        list = pdf_dict_get(context, page, PDF_NAME(Annots));
        *length = pdf_array_len(context, list);
    }
    fz_catch(context) { *length = -1; }
    return list;
}

}  // namespace

std::int64_t annotationCount(fz_context* context, pdf_obj* page) {
    int length = 0;
    pdf_obj* list = annotationList(context, page, &length);
    // After a failed read the loop has nothing to visit, so -1 is returned as it stands.
    std::int64_t count = length < 0 ? -1 : 0;
    fz_try(context) {
        for (int i = 0; i < length; ++i) {
            if (pdf_is_dict(context, pdf_array_get(context, list, i))) {
                ++count;
            }
        }
    }
    fz_catch(context) { count = -1; }
    return count;
}

std::optional<nlohmann::json> notes(fz_context* context, pdf_document* document, pdf_obj* page,
                                    int pageIndex, fz_stext_page* text, fz_matrix pageSpace) {
    int length = 0;
    pdf_obj* list = annotationList(context, page, &length);
    if (length < 0) {
        return std::nullopt;
    }
    nlohmann::json result = nlohmann::json::array();
    for (int i = 0; i < length; ++i) {
        // One Raw for each entry, freed at the end of its turn and also on the early return.
        Raw note(context);
        switch (read(context, document, list, i, pageIndex, text, pageSpace, &note)) {
        case Read::failed:
            return std::nullopt;
        case Read::skipped:
            break;
        case Read::note:
            // The JSON takes its own copies of the strings before the note frees them.
            result.push_back({{"sub", note.sub},
                              {"contents", note.contents},
                              {"target", note.target},
                              {"field", note.field},
                              {"val", note.value},
                              {"under", note.under}});
            break;
        }
    }
    return result;
}

}  // namespace reader::paper
