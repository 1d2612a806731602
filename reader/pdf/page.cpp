#include "pdf/page.h"

#include "base/base.h"
#include "pdf/charges.h"
#include "pdf/glyphsout.h"
#include "pdf/jsontext.h"
#include "pdf/look.h"
#include "pdf/nesting.h"
#include "pdf/notes.h"

#include <charconv>
#include <cmath>
#include <string>

namespace reader::paper {

namespace {

void dropPage(fz_context* context, pdf_page* page) { fz_drop_page(context, &page->super); }

using Page = Owned<pdf_page, dropPage>;
using List = Owned<fz_display_list, fz_drop_display_list>;
using Text = Owned<fz_stext_page, fz_drop_stext_page>;
using Buffer = Owned<fz_buffer, fz_drop_buffer>;

pdf_page* load(fz_context* context, pdf_document* document, int index) {
    pdf_page* page = nullptr;
    fz_var(page);
    fz_try(context) { page = pdf_load_page(context, document, index); }
    fz_catch(context) { page = nullptr; }
    return page;
}

// The page's own media box in PDF space, without MuPDF's crop box or its mending of tiny boxes;
// a page without one gets MuPDF's default. False when it cannot be read.
bool mediaBox(fz_context* context, pdf_obj* page, fz_rect* box) {
    bool read = false;
    fz_var(read);
    fz_try(context) {
        pdf_obj* entry = pdf_dict_get_inheritable(context, page, PDF_NAME(MediaBox));
        *box = entry == nullptr ? fz_make_rect(0, 0, 612, 792) : pdf_to_rect(context, entry);
        read = true;
    }
    fz_catch(context) { read = false; }
    return read;
}

bool usable(fz_rect box) {
    const float width = std::fabs(box.x1 - box.x0);
    const float height = std::fabs(box.y1 - box.y0);
    return width > 1 && width < 100000 && height > 1 && height < 100000;
}

fz_rect upright(fz_rect box) {
    return fz_make_rect(std::fmin(box.x0, box.x1), std::fmin(box.y0, box.y1),
                        std::fmax(box.x0, box.x1), std::fmax(box.y0, box.y1));
}

// The map from PDF space to MuPDF's page space; false when MuPDF fails or it cannot be undone.
bool pageSpace(fz_context* context, pdf_page* page, fz_matrix* map) {
    bool read = false;
    fz_var(read);
    fz_try(context) {
        pdf_page_transform(context, page, nullptr, map);
        read = true;
    }
    fz_catch(context) { read = false; }
    return read && map->a * map->d - map->b * map->c != 0;
}

// The page's own content, and its annotations and form fields, each in a display list: the text
// comes from the content alone, and both are drawn.
struct Lists final {
    fz_display_list* content = nullptr;
    fz_display_list* annotations = nullptr;
};

// The colour space of the page's transparency group, or null for the default; throws.
fz_colorspace* groupSpace(fz_context* context, pdf_page* page, fz_default_colorspaces* defaults) {
    pdf_obj* group = pdf_page_group(context, page);
    if (group == nullptr) {
        return fz_keep_colorspace(context, fz_default_output_intent(context, defaults));
    }
    pdf_obj* space = pdf_dict_get(context, group, PDF_NAME(CS));
    if (space == nullptr) {
        return nullptr;
    }
    fz_colorspace* loaded = nullptr;
    fz_try(context) { loaded = pdf_load_colorspace(context, space); }
    fz_catch(context) { loaded = nullptr; }
    return loaded;
}

// Runs the page's own content into the device in MuPDF's page space, clipped to the media box
// and with the page's transparency group bounded by it: MuPDF's own run bounds the group by the
// crop box, and what lies outside it would be lost from the renderings. Throws.
void runContents(fz_context* context, pdf_page* page, fz_device* device, fz_rect mediaBox,
                 fz_matrix space, fz_cookie* cookie) {
    const fz_rect area = fz_transform_rect(mediaBox, space);
    fz_default_colorspaces* defaults = nullptr;
    fz_colorspace* colourSpace = nullptr;
    fz_path* edge = nullptr;
    pdf_processor* processor = nullptr;
    fz_var(defaults);
    fz_var(colourSpace);
    fz_var(edge);
    fz_var(processor);
    fz_try(context) {
        defaults = pdf_load_default_colorspaces(context, page->doc, page);
        if (defaults != nullptr) {
            fz_set_default_colorspaces(context, device, defaults);
        }
        edge = fz_new_path(context);
        fz_rectto(context, edge, mediaBox.x0, mediaBox.y0, mediaBox.x1, mediaBox.y1);
        fz_clip_path(context, device, edge, 0, space, area);
        if (page->transparency) {
            colourSpace = groupSpace(context, page, defaults);
            fz_begin_group(context, device, area, colourSpace, 1, 0, 0, 1);
        }
        processor = pdf_new_run_processor(context, device, space, "View", nullptr, defaults,
                                          nullptr);
        pdf_process_contents(context, processor, page->doc, pdf_page_resources(context, page),
                             pdf_page_contents(context, page), cookie);
        pdf_close_processor(context, processor);
        if (page->transparency) {
            fz_end_group(context, device);
        }
        fz_pop_clip(context, device);
    }
    fz_always(context) {
        pdf_drop_processor(context, processor);
        fz_drop_path(context, edge);
        fz_drop_colorspace(context, colourSpace);
        fz_drop_default_colorspaces(context, defaults);
    }
    fz_catch(context) { fz_rethrow(context); }
}

// Both lists are filled through the meter, which the content's interpretation spends.
Lists displayLists(fz_context* context, pdf_page* page, fz_rect mediaBox, fz_matrix space,
                   Meter& meter) {
    Lists lists;
    fz_device* list = nullptr;
    fz_device* device = nullptr;
    fz_var(lists);
    fz_var(list);
    fz_var(device);
    const fz_irect nowhere{0, 0, 0, 0};
    fz_try(context) {
        const fz_rect bounds = fz_transform_rect(mediaBox, space);
        lists.content = fz_new_display_list(context, bounds);
        list = fz_new_list_device(context, lists.content);
        device = meteredDevice(context, list, meter, nowhere, false);
        runContents(context, page, device, mediaBox, space, meter.cookie());
        fz_close_device(context, device);
        fz_drop_device(context, device);
        device = nullptr;
        fz_drop_device(context, list);
        list = nullptr;
        lists.annotations = fz_new_display_list(context, bounds);
        list = fz_new_list_device(context, lists.annotations);
        device = meteredDevice(context, list, meter, nowhere, false);
        fz_run_page_annots(context, &page->super, device, fz_identity, meter.cookie());
        fz_run_page_widgets(context, &page->super, device, fz_identity, meter.cookie());
        fz_close_device(context, device);
    }
    fz_always(context) {
        fz_drop_device(context, device);
        fz_drop_device(context, list);
    }
    fz_catch(context) {
        fz_drop_display_list(context, lists.content);
        fz_drop_display_list(context, lists.annotations);
        lists = Lists{};
    }
    if (meter.over()) {
        fz_drop_display_list(context, lists.content);
        fz_drop_display_list(context, lists.annotations);
        lists = Lists{};
    }
    return lists;
}

// The text of the list that lies inside the area (MuPDF's page space).
fz_stext_page* textOf(fz_context* context, fz_display_list* list, fz_rect area) {
    // The text is the same without MuPDF's test of each glyph against the box wherever it would
    // leave none out, and the test costs more than the rest of the extraction.
    const int flags = glyphsOutside(context, list, area) ? FZ_STEXT_MEDIABOX_CLIP : 0;
    fz_stext_page* text = nullptr;
    fz_device* device = nullptr;
    fz_var(text);
    fz_var(device);
    fz_try(context) {
        text = fz_new_stext_page(context, area);
        fz_stext_options options{};
        options.flags = flags;
        device = fz_new_stext_device(context, text, &options);
        fz_run_display_list(context, list, device, fz_identity, fz_infinite_rect, nullptr);
        fz_close_device(context, device);
    }
    fz_always(context) { fz_drop_device(context, device); }
    fz_catch(context) {
        fz_drop_stext_page(context, text);
        text = nullptr;
    }
    return text;
}

fz_buffer* plainText(fz_context* context, fz_stext_page* text) {
    fz_buffer* buffer = nullptr;
    fz_var(buffer);
    fz_try(context) {
        buffer = fz_new_buffer_from_stext_page(context, text);
        fz_terminate_buffer(context, buffer);
    }
    fz_catch(context) { buffer = nullptr; }
    return buffer;
}

// A coordinate as the shortest decimal that reads back as the same float, so that 12.3 is
// written as 12.3 and not as the double nearest to the float.
double coordinate(float value) {
    char digits[32];
    const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
    double shortest = value;
    std::from_chars(digits, end, shortest);
    return shortest;
}

// The lines as the JSON text of an array of objects with "t", "y", "w" and "h".
std::string lines(fz_stext_page* text, fz_matrix toPdf) {
    std::string result = "[";
    std::string words;
    for (fz_stext_block* block = text->first_block; block != nullptr; block = block->next) {
        if (block->type != FZ_STEXT_BLOCK_TEXT) {
            continue;
        }
        for (fz_stext_line* line = block->u.t.first_line; line != nullptr; line = line->next) {
            words.clear();
            for (fz_stext_char* glyph = line->first_char; glyph != nullptr; glyph = glyph->next) {
                char utf8[FZ_UTFMAX];
                words.append(utf8, static_cast<std::size_t>(fz_runetochar(utf8, glyph->c)));
            }
            const fz_rect box = fz_transform_rect(line->bbox, toPdf);
            if (result.size() > 1) {
                result += ',';
            }
            // The keys in the order a JSON object keeps them: sorted.
            result += "{\"h\":";
            appendNumber(result, coordinate(box.y1 - box.y0));
            result += ",\"t\":";
            appendString(result, words);
            result += ",\"w\":";
            appendNumber(result, coordinate(box.x1 - box.x0));
            result += ",\"y\":";
            appendNumber(result, coordinate(box.y0));
            result += '}';
        }
    }
    result += ']';
    return result;
}

pdf_obj* pageObject(fz_context* context, pdf_document* document, int index) {
    pdf_obj* page = nullptr;
    fz_var(page);
    fz_try(context) { page = pdf_lookup_page_obj(context, document, index); }
    fz_catch(context) { page = nullptr; }
    return page;
}

// Whether an entry the page has is of the type wanted: MuPDF reads an object it cannot parse as
// nothing, and would draw a page that every other reader shows as blank.
bool entryLoads(fz_context* context, pdf_obj* value, int (*wanted)(fz_context*, pdf_obj*)) {
    return value == nullptr || (!pdf_is_indirect(context, value) && pdf_is_null(context, value)) ||
           wanted(context, value) != 0;
}

bool contentLoads(fz_context* context, pdf_obj* contents) {
    if (!pdf_is_array(context, contents)) {
        return entryLoads(context, contents, pdf_is_stream);
    }
    const int count = pdf_array_len(context, contents);
    for (int i = 0; i < count; ++i) {
        if (!pdf_is_stream(context, pdf_array_get(context, contents, i))) {
            return false;
        }
    }
    return true;
}

// Whether the page object loads as a dictionary whose content and resources load too.
bool pageLoads(fz_context* context, pdf_obj* page) {
    bool loads = false;
    fz_var(loads);
    fz_try(context) {
        loads = pdf_is_dict(context, page) &&
                contentLoads(context, pdf_dict_get(context, page, PDF_NAME(Contents))) &&
                entryLoads(context,
                           pdf_dict_get_inheritable(context, page, PDF_NAME(Resources)),
                           pdf_is_dict);
    }
    fz_catch(context) { loads = false; }
    return loads;
}

}  // namespace

int pagesToScan(fz_context* context, pdf_document* document, int count) {
    std::int64_t notes = 0;
    Nesting nesting(context, deepestResources);
    for (int index = 0; index < count; ++index) {
        pdf_obj* page = pageObject(context, document, index);
        fz_rect box;
        if (page == nullptr || !nesting.pageWithin(page) ||
            !pageLoads(context, page) || !mediaBox(context, page, &box) || !usable(box)) {
            return index;
        }
        const std::int64_t more = annotationCount(context, page);
        notes += more;
        if (more < 0 || notes > maxNotes) {
            return index + 1;
        }
    }
    return count;
}

PageReading readPage(fz_context* context, pdf_document* document, Nesting& nesting, int index,
                     bool fine, const PageChecks& checks) {
    PageReading reading;
    pdf_obj* object = pageObject(context, document, index);
    if (object != nullptr && !nesting.pageWithin(object)) {
        reading.state = PageReading::State::tooDeep;
        return reading;
    }
    // Loading the page already runs some of its content (the appearances MuPDF makes itself).
    Meter meter(mostWorkOfAPage);
    const Charging charging(context, meter);
    const Page page(load(context, document, index), {context});
    if (!page || !pageLoads(context, page->obj)) {
        reading.work = meter.spent();
        reading.state = meter.over() ? PageReading::State::costly : PageReading::State::missing;
        return reading;
    }
    fz_rect box;
    if (!mediaBox(context, page->obj, &box) || !usable(box)) {
        reading.state = PageReading::State::badBox;
        return reading;
    }
    box = upright(box);
    if (!checks.scanned()) {
        reading.state = PageReading::State::unwanted;
        return reading;
    }
    reading.notes = annotationCount(context, page->obj);
    if (reading.notes < 0) {
        reading.notes = 0;
        return reading;
    }
    if (!checks.notesCounted(reading.notes)) {
        reading.state = PageReading::State::unwanted;
        return reading;
    }

    fz_matrix space;
    if (!pageSpace(context, page.get(), &space)) {
        return reading;
    }
    const auto spent = [&reading, &meter] {
        reading.work = meter.spent();
        if (meter.over()) {
            reading.state = PageReading::State::costly;
        }
        return meter.over();
    };
    const Lists lists = displayLists(context, page.get(), box, space, meter);
    const List content(lists.content, {context});
    const List annotations(lists.annotations, {context});
    if (spent() || !content || !annotations || charging.contentLost()) {
        return reading;
    }
    const Text text(textOf(context, content.get(), fz_transform_rect(box, space)), {context});
    if (!text) {
        return reading;
    }
    const Buffer words(plainText(context, text.get()), {context});
    if (!words) {
        return reading;
    }
    PageParts& parts = reading.parts;
    parts.text = fz_string_from_buffer(context, words.get());
    parts.lines = lines(text.get(), fz_invert_matrix(space));

    // The fine rendering first, so that the coarse one can reuse its decoded images.
    if (fine) {
        parts.imgf = look(context, {content.get(), annotations.get()},
                          bitmapMap(box, space, 384, 512), 384, 512, meter);
        if (spent() || !parts.imgf) {
            return reading;
        }
    }
    auto picture = look(context, {content.get(), annotations.get()},
                        bitmapMap(box, space, 96, 128), 96, 128, meter);
    if (spent() || !picture) {
        return reading;
    }
    parts.img = std::move(*picture);

    auto alist = notes(context, document, page->obj, index, text.get(), space);
    if (!alist) {
        return reading;
    }
    parts.alist = std::move(*alist);
    reading.state = PageReading::State::read;
    return reading;
}

}  // namespace reader::paper
