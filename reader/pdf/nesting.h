#pragma once

#include "pdf/fitz.h"

#include <unordered_map>

namespace reader::paper {

// How deep a tree of /Kids may be: real ones are a few levels deep.
inline constexpr int deepestTree = 64;
// How deep a name tree may be. A lookup of a name the tree lacks walks each kid twice, once by
// its limits and once more by trying every kid, so its cost doubles with every level; real name
// trees of a million names are under ten levels deep.
inline constexpr int deepestNameTree = 16;
// How deep resources may nest: far deeper than real documents nest them, far shallower than
// MuPDF's stack allows.
inline constexpr int deepestResources = 100;

// Checks, page by page, that the resources of a page, and the resources of the forms, patterns,
// Type 3 fonts and soft masks they hold, nest at most deepest levels. MuPDF walks them by
// recursion as it loads the page, so a document nested some ten thousand levels deep would
// overflow its stack. The resources of the page's annotations' appearances are walked too. What
// one page shares with another (resources, annotations, appearances) is walked once for the whole
// document: a few megabytes can share one appearance of a million states among every annotation
// of every page.
class Nesting final {
public:
    Nesting(fz_context* context, int deepest) : context(context), deepest(deepest) {}

    bool pageWithin(pdf_obj* page);

private:
    bool within(pdf_obj* resources);
    bool annotationWithin(pdf_obj* annotation);

    fz_context* context;
    int deepest;
    std::unordered_map<pdf_obj*, int> heights;       // of the dictionaries walked to their end
    std::unordered_map<pdf_obj*, bool> annotations;  // whether each annotation's appearances nest within
};

// Whether a tree of nodes joined by /Kids (a name tree) is at most deepest levels deep. MuPDF
// looks names up by recursion.
bool treeNestsWithin(fz_context* context, pdf_obj* root, int deepest);

// Whether every name tree of the document's catalog nests at most deepest levels.
bool namesNestWithin(fz_context* context, pdf_document* document, int deepest);

}  // namespace reader::paper
