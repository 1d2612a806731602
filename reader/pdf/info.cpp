/*
 * Reads four text entries of a PDF's information dictionary into a JSON object. info makes an
 * owner for the C strings, readAll fills it inside one fz_try with copies made by said, and the
 * JSON object takes its own copies before the owner frees them. The owner lives outside the fz_try
 * because MuPDF's errors jump past C++ destructors.
 */
#include "pdf/info.h"

#include <string>

namespace reader::paper {

namespace {

// The entry as MuPDF's own UTF-8 text; throws MuPDF errors.
char* said(fz_context* context, pdf_obj* information, pdf_obj* key) {
    pdf_obj* value = pdf_dict_get(context, information, key);
    if (pdf_is_string(context, value)) {
        return fz_strdup(context, pdf_to_text_string(context, value));
    }
    // Made before the fz_try: if this throws, there is nothing yet to drop.
    fz_buffer* joined = fz_new_buffer(context, 64);
    char* result = nullptr;
    fz_try(context) {
        const int length = pdf_is_array(context, value) ? pdf_array_len(context, value) : 0;
        bool strings = true;
        for (int i = 0; i < length && strings; ++i) {
            pdf_obj* item = pdf_array_get(context, value, i);
            // One item that is not a string ends the loop and empties the whole result: ["a", 5,
            // "b"] gives "", not "a".
            strings = pdf_is_string(context, item);
            if (strings) {
                if (i > 0) {
                    fz_append_byte(context, joined, ',');
                }
                fz_append_string(context, joined, pdf_to_text_string(context, item));
            }
        }
        fz_terminate_buffer(context, joined);
        result = fz_strdup(context, strings ? fz_string_from_buffer(context, joined) : "");
    }
    fz_always(context) { fz_drop_buffer(context, joined); }
    fz_catch(context) { fz_rethrow(context); }
    return result;
}

struct Said final {
    explicit Said(fz_context* context) : context(context) {}
    ~Said() {
        for (char* text : texts) {
            fz_free(context, text);
        }
    }
    Said(const Said&) = delete;
    Said& operator=(const Said&) = delete;

    fz_context* context;
    char* texts[4] = {};
};

bool readAll(fz_context* context, pdf_document* document, Said* said4) {
    bool read = false;
    fz_var(read);
    fz_try(context) {
        pdf_obj* information = pdf_dict_get(context, pdf_trailer(context, document), PDF_NAME(Info));
        pdf_obj* keys[4] = {PDF_NAME(Title), PDF_NAME(Author), PDF_NAME(Subject),
                            PDF_NAME(Keywords)};
        for (int i = 0; i < 4; ++i) {
            // Stored straight into the owner, so that when a later entry throws, the copies made
            // before it are still freed; the others stay null, which fz_free accepts.
            said4->texts[i] = said(context, information, keys[i]);
        }
        read = true;
    }
    fz_catch(context) { read = false; }
    return read;
}

}  // namespace

std::optional<nlohmann::json> info(fz_context* context, pdf_document* document) {
    Said texts(context);
    if (!readAll(context, document, &texts)) {
        return std::nullopt;
    }
    // No pointer is null here: fz_strdup throws when it cannot allocate, and readAll then reports
    // failure.
    return nlohmann::json{{"title", texts.texts[0]},
                          {"author", texts.texts[1]},
                          {"subject", texts.texts[2]},
                          {"keywords", texts.texts[3]}};
}

}  // namespace reader::paper
