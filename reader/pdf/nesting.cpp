/*
 * Decides whether resource dictionaries, or the nodes of name trees, nest deeper than a given
 * limit, with stacks on the heap in place of recursion. pageWithin checks the page's resources and
 * then each annotation's appearances; both end in within and walk. The heights and the
 * annotations' verdicts are kept between calls, so that what pages share is measured once; they
 * are keyed by object pointer and hold only while those objects stay loaded and unchanged. Name
 * trees are checked apart from this, by a walk that keeps nothing afterwards.
 */
#include "pdf/nesting.h"

#include <algorithm>
#include <utility>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace reader::paper {

namespace {

// MuPDF's calls each in an fz_try of its own, so that no C++ object lives inside one; an object
// that fails to load holds nothing.
pdf_obj* entry(fz_context* context, pdf_obj* dictionary, pdf_obj* key) {
    pdf_obj* value = nullptr;
    fz_var(value);
    fz_try(context) { value = pdf_resolve_indirect(context, pdf_dict_get(context, dictionary, key)); }
    fz_catch(context) { value = nullptr; }
    return value;
}

int length(fz_context* context, pdf_obj* dictionary) {
    int count = 0;
    fz_var(count);
    fz_try(context) { count = pdf_dict_len(context, dictionary); }
    fz_catch(context) { count = 0; }
    return count;
}

pdf_obj* value(fz_context* context, pdf_obj* dictionary, int index) {
    pdf_obj* found = nullptr;
    fz_var(found);
    fz_try(context) { found = pdf_resolve_indirect(context, pdf_dict_get_val(context, dictionary, index)); }
    fz_catch(context) { found = nullptr; }
    return found;
}

bool isDictionary(fz_context* context, pdf_obj* object) {
    int is = 0;
    fz_var(is);
    fz_try(context) { is = pdf_is_dict(context, object); }
    fz_catch(context) { is = 0; }
    return is != 0;
}

// The resource dictionaries that the resource dictionary's objects hold.
std::vector<pdf_obj*> inner(fz_context* context, pdf_obj* resources) {
    // May hold the same dictionary several times, when objects share their resources; walk finds
    // the repeats in its table of heights.
    std::vector<pdf_obj*> found;
    const auto add = [&](pdf_obj* holder) {
        pdf_obj* held = entry(context, holder, PDF_NAME(Resources));
        if (isDictionary(context, held)) {
            found.push_back(held);
        }
    };
    for (pdf_obj* kind : {PDF_NAME(XObject), PDF_NAME(Pattern), PDF_NAME(Font), PDF_NAME(ExtGState)}) {
        pdf_obj* objects = entry(context, resources, kind);
        const int count = length(context, objects);
        for (int i = 0; i < count; ++i) {
            pdf_obj* object = value(context, objects, i);
            add(object);
            // A graphics state's soft mask draws a group of its own, two entries further down, and
            // that group can carry resources too.
            if (kind == PDF_NAME(ExtGState)) {
                add(entry(context, entry(context, object, PDF_NAME(SMask)), PDF_NAME(G)));
            }
        }
    }
    return found;
}

// One resource dictionary on the path being walked, with what it holds still to be walked.
struct Step final {
    pdf_obj* resources;
    std::vector<pdf_obj*> inner;
    // The index in inner of the next dictionary to walk; the step is finished when it reaches the
    // end.
    std::size_t next = 0;
    int height = 1;  // the deepest nesting found below it so far, itself counted
};

// Walks the nesting with a stack of its own, each dictionary once; a dictionary met again on the
// path being walked is a loop, which MuPDF stops at too.
bool walk(fz_context* context, pdf_obj* top, int deepest, std::unordered_map<pdf_obj*, int>& heights) {
    // A height is stored only once everything below the dictionary has been walked, so a
    // dictionary still on the path is not in the table. For A holding B holding C, C finishes with
    // 1, B with 2 and A with 3. With a limit of 2 the walk stops at C instead, and neither A nor B
    // gets a height.
    if (heights.count(top) != 0) {
        return heights[top] <= deepest;
    }
    std::vector<Step> path;
    // The dictionaries of path in the same order, kept only for the loop test; the two must be
    // pushed and popped together.
    std::vector<pdf_obj*> onPath;
    path.push_back({top, inner(context, top)});
    onPath.push_back(top);
    while (!path.empty()) {
        Step& step = path.back();
        if (step.next == step.inner.size()) {
            // Copied out because pop_back destroys the step that the reference names.
            const int height = step.height;
            heights[step.resources] = height;
            path.pop_back();
            onPath.pop_back();
            // The parent learns its height from its finished children, the deepest of them
            // counting.
            if (!path.empty()) {
                path.back().height = std::max(path.back().height, height + 1);
            }
            continue;
        }
        pdf_obj* resources = step.inner[step.next++];
        // Tested before the push: otherwise a loop would lengthen the path until the limit refused
        // it.
        if (std::find(onPath.begin(), onPath.end(), resources) != onPath.end()) {
            continue;
        }
        const auto known = heights.find(resources);
        if (known != heights.end()) {
            step.height = std::max(step.height, known->second + 1);
            // The path down to here plus the known height is the full depth. With a limit of 5, a
            // path of 3 and a known height of 3 make 6, and the walk refuses without going down
            // again.
            if (static_cast<int>(path.size()) + known->second > deepest) {
                return false;
            }
            continue;
        }
        if (static_cast<int>(path.size()) + 1 > deepest) {
            return false;
        }
        // This may move the steps in memory, so step must not be used after it.
        path.push_back({resources, inner(context, resources)});
        onPath.push_back(resources);
    }
    return true;
}

pdf_obj* resourcesOf(fz_context* context, pdf_obj* holder) {
    pdf_obj* held = entry(context, holder, PDF_NAME(Resources));
    return isDictionary(context, held) ? held : nullptr;
}

int arrayLength(fz_context* context, pdf_obj* array) {
    int count = 0;
    fz_var(count);
    fz_try(context) { count = pdf_array_len(context, array); }
    fz_catch(context) { count = 0; }
    return count;
}

pdf_obj* item(fz_context* context, pdf_obj* array, int index) {
    pdf_obj* found = nullptr;
    fz_var(found);
    fz_try(context) { found = pdf_resolve_indirect(context, pdf_array_get(context, array, index)); }
    fz_catch(context) { found = nullptr; }
    return found;
}

}  // namespace

bool Nesting::within(pdf_obj* resources) {
    // No resources nest no deeper than any limit allows, so callers may pass null.
    return resources == nullptr || walk(context, resources, deepest, heights);
}

// The resources of the annotation's appearance streams: MuPDF walks them too.
bool Nesting::annotationWithin(pdf_obj* annotation) {
    // Both verdicts are kept, so an annotation that was refused is not walked again either.
    if (const auto known = annotations.find(annotation); known != annotations.end()) {
        return known->second;
    }
    bool fits = true;
    pdf_obj* appearances = entry(context, annotation, PDF_NAME(AP));
    for (pdf_obj* kind : {PDF_NAME(N), PDF_NAME(R), PDF_NAME(D)}) {
        pdf_obj* appearance = entry(context, appearances, kind);
        fits = fits && within(resourcesOf(context, appearance));
        // A dictionary of states, each with its own appearance.
        const int states = length(context, appearance);
        // The loop runs for a single appearance as well: an entry without resources of its own
        // gives null, which within accepts.
        for (int j = 0; fits && j < states; ++j) {
            fits = within(resourcesOf(context, value(context, appearance, j)));
        }
    }
    annotations[annotation] = fits;
    return fits;
}

bool Nesting::pageWithin(pdf_obj* page) {
    pdf_obj* resources = nullptr;
    fz_var(resources);
    fz_try(context) {
        // A page without its own resources takes them from a node above it in the page tree, so a
        // plain lookup would miss them.
        resources = pdf_resolve_indirect(context,
                                         pdf_dict_get_inheritable(context, page, PDF_NAME(Resources)));
    }
    fz_catch(context) { resources = nullptr; }
    if (isDictionary(context, resources) && !within(resources)) {
        return false;
    }
    pdf_obj* list = entry(context, page, PDF_NAME(Annots));
    const int count = arrayLength(context, list);
    for (int i = 0; i < count; ++i) {
        pdf_obj* annotation = item(context, list, i);
        // A null item is passed over here, before it could become a key in the table of verdicts.
        if (annotation != nullptr && !annotationWithin(annotation)) {
            return false;
        }
    }
    return true;
}

bool namesNestWithin(fz_context* context, pdf_document* document, int deepest) {
    pdf_obj* names = nullptr;
    fz_var(names);
    fz_try(context) {
        names = pdf_dict_getp(context, pdf_trailer(context, document), "Root/Names");
    }
    fz_catch(context) { names = nullptr; }
    const int count = length(context, names);
    for (int i = 0; i < count; ++i) {
        // Each value is the root of a separate tree, so the limit applies to each by itself and
        // not to their sum. Without a names dictionary the count is 0 and the answer true.
        if (!treeNestsWithin(context, value(context, names, i), deepest)) {
            return false;
        }
    }
    return true;
}

bool treeNestsWithin(fz_context* context, pdf_obj* root, int deepest) {
    // Nodes still to be opened, each with its level, the root being 1. With a limit of 2, a kid of
    // the root passes and a kid of that kid, at level 3, is refused.
    std::vector<std::pair<pdf_obj*, int>> open{{root, 1}};
    std::unordered_set<pdf_obj*> seen;
    while (!open.empty()) {
        const auto [node, level] = open.back();
        open.pop_back();
        // Tested before the node's type, so even a kid that is null or already seen is refused
        // when it lies too deep.
        if (level > deepest) {
            return false;
        }
        // Opening each node once keeps shared kids from being walked again along every path that
        // leads to them.
        if (!isDictionary(context, node) || !seen.insert(node).second) {
            continue;
        }
        pdf_obj* kids = entry(context, node, PDF_NAME(Kids));
        int count = 0;
        fz_try(context) { count = pdf_array_len(context, kids); }
        fz_catch(context) { count = 0; }
        for (int i = 0; i < count; ++i) {
            fz_var(i);
            pdf_obj* kid = nullptr;
            fz_try(context) { kid = pdf_resolve_indirect(context, pdf_array_get(context, kids, i)); }
            fz_catch(context) { kid = nullptr; }
            open.emplace_back(kid, level + 1);
        }
    }
    return true;
}

}  // namespace reader::paper
