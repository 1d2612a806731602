#include "pdf/fitz.h"

#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

namespace reader::paper {

namespace {

// MuPDF looks a named destination up afresh each time a link names one: a name its tree lacks
// costs a walk of the whole tree, and a tree whose kids are shared costs a walk of every path
// through it. A few megabytes of links and names would take hours. The destinations are found
// here once for each document instead, by a walk that takes each node of the tree once, and
// looked up by name; the first of a name in the walk, MuPDF's order, is the one found.
struct Destinations final {
    pdf_document* document = nullptr;
    bool inDictionary = false;  // the older form: a dictionary in the catalog, keyed by name
    std::unordered_map<std::string, pdf_obj*> byName;
};

thread_local Destinations destinations;

// Names and strings are told apart, as MuPDF's comparison does.
std::string key(bool name, const char* bytes, std::size_t length) {
    std::string result(1, name ? 'n' : 's');
    result.append(bytes, length);
    return result;
}

// MuPDF's calls each in an fz_try of its own, so that no C++ object lives inside one.
pdf_obj* entry(fz_context* context, pdf_obj* dictionary, pdf_obj* name) {
    pdf_obj* found = nullptr;
    fz_var(found);
    fz_try(context) { found = pdf_resolve_indirect(context, pdf_dict_get(context, dictionary, name)); }
    fz_catch(context) { found = nullptr; }
    return found;
}

int lengthOf(fz_context* context, pdf_obj* array) {
    int length = 0;
    fz_var(length);
    fz_try(context) { length = pdf_array_len(context, array); }
    fz_catch(context) { length = 0; }
    return length;
}

pdf_obj* item(fz_context* context, pdf_obj* array, int index) {
    pdf_obj* found = nullptr;
    fz_var(found);
    fz_try(context) { found = pdf_resolve_indirect(context, pdf_array_get(context, array, index)); }
    fz_catch(context) { found = nullptr; }
    return found;
}

// The key under which an entry of a name tree is found, or empty for one that is neither.
std::string treeKey(fz_context* context, pdf_obj* object) {
    if (pdf_is_name(context, object)) {
        const char* name = pdf_to_name(context, object);
        return key(true, name, std::char_traits<char>::length(name));
    }
    if (pdf_is_string(context, object)) {
        return key(false, pdf_to_str_buf(context, object), pdf_to_str_len(context, object));
    }
    return {};
}

void indexDictionary(fz_context* context, pdf_obj* dictionary, Destinations& found) {
    int count = 0;
    fz_var(count);
    fz_try(context) { count = pdf_dict_len(context, dictionary); }
    fz_catch(context) { count = 0; }
    for (int i = 0; i < count; ++i) {
        fz_var(i);
        const char* name = "";
        pdf_obj* value = nullptr;
        fz_var(name);
        fz_var(value);
        fz_try(context) {
            name = pdf_to_name(context, pdf_dict_get_key(context, dictionary, i));
            value = pdf_dict_get_val(context, dictionary, i);
        }
        fz_catch(context) { value = nullptr; }
        if (value != nullptr) {
            found.byName.emplace(key(true, name, std::char_traits<char>::length(name)), value);
        }
    }
}

// Each node once, its kids before its own names, as MuPDF's walk of a tree goes.
void indexTree(fz_context* context, pdf_obj* root, Destinations& found) {
    std::vector<std::pair<pdf_obj*, bool>> open{{root, false}};  // a node, and whether its kids are done
    std::unordered_set<pdf_obj*> seen;
    while (!open.empty()) {
        const auto [node, kidsDone] = open.back();
        open.pop_back();
        if (node == nullptr) {
            continue;
        }
        if (kidsDone) {
            pdf_obj* names = entry(context, node, PDF_NAME(Names));
            const int count = lengthOf(context, names) / 2;
            for (int i = 0; i < count; ++i) {
                fz_var(i);
                pdf_obj* name = nullptr;
                pdf_obj* value = nullptr;
                fz_var(name);
                fz_var(value);
                fz_try(context) {
                    name = pdf_array_get(context, names, 2 * i);
                    value = pdf_array_get(context, names, 2 * i + 1);
                }
                fz_catch(context) { name = nullptr; }
                std::string under = name != nullptr ? treeKey(context, name) : std::string();
                if (!under.empty()) {
                    found.byName.emplace(std::move(under), value);
                }
            }
            continue;
        }
        if (!seen.insert(node).second) {
            continue;
        }
        open.emplace_back(node, true);
        pdf_obj* kids = entry(context, node, PDF_NAME(Kids));
        for (int i = lengthOf(context, kids) - 1; i >= 0; --i) {
            open.emplace_back(item(context, kids, i), false);
        }
    }
}

Destinations& of(fz_context* context, pdf_document* document) {
    if (destinations.document == document) {
        return destinations;
    }
    destinations = Destinations{};
    pdf_obj* catalog = nullptr;
    fz_var(catalog);
    fz_try(context) { catalog = pdf_dict_get(context, pdf_trailer(context, document), PDF_NAME(Root)); }
    fz_catch(context) { catalog = nullptr; }
    pdf_obj* dictionary = entry(context, catalog, PDF_NAME(Dests));
    if (dictionary != nullptr) {
        destinations.inDictionary = true;
        indexDictionary(context, dictionary, destinations);
    } else {
        indexTree(context, entry(context, entry(context, catalog, PDF_NAME(Names)), PDF_NAME(Dests)),
                  destinations);
    }
    destinations.document = document;
    return destinations;
}

pdf_obj* lookUp(fz_context* context, pdf_document* document, pdf_obj* needle) {
    const Destinations& known = of(context, document);
    std::string wanted;
    if (pdf_is_name(context, needle)) {
        wanted = treeKey(context, needle);
    } else if (pdf_is_string(context, needle)) {
        // The older dictionary is keyed by names, and a string is looked up as the name it spells.
        wanted = known.inDictionary ? key(true, pdf_to_str_buf(context, needle),
                                          std::char_traits<char>::length(pdf_to_str_buf(context, needle)))
                                    : treeKey(context, needle);
    }
    const auto found = known.byName.find(wanted);
    return found != known.byName.end() ? found->second : nullptr;
}

}  // namespace

void forgetDestinations(pdf_document* document) {
    if (destinations.document == document) {
        destinations = Destinations{};
    }
}

}  // namespace reader::paper

// Every call MuPDF (or the notes) makes to pdf_lookup_dest comes here, through the linker's --wrap
// (see reader/pdf/CMakeLists.txt).
extern "C" pdf_obj* __wrap_pdf_lookup_dest(fz_context* context, pdf_document* document, pdf_obj* needle) {
    pdf_obj* found = nullptr;
    bool failed = false;
    try {
        found = reader::paper::lookUp(context, document, needle);
    } catch (...) {
        failed = true;
    }
    if (failed) {
        fz_throw(context, FZ_ERROR_MEMORY, "cannot index the named destinations");
    }
    return found;
}
