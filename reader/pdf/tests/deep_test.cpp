// Documents nested far deeper than any real one: each ends with a status of the reader's own,
// never with a signal, whatever library walks the nesting.

#include "pdffile.h"
#include "run.h"

#include <gtest/gtest.h>

#include <functional>

namespace reader::testing {
namespace {

// Compared in full with what the reader writes to stderr on status 3, so a change of even one
// character in the reader's wording fails the test.
const std::string notFollowed = "The PDF is built in a way this check will not follow.";

// Deep enough to overflow a recursion of a few dozen bytes a level on an 8 MiB stack.
constexpr int levels = 100000;

std::string reference(int number) { return std::to_string(number) + " 0 R"; }

// A one-page document whose page has the given resources and content; objects is called with the
// file once the page is in place (the next object added is number 6).
std::string onePage(const std::string& resources, const std::string& content,
                    const std::function<void(PdfFile&)>& objects, const std::string& pageExtra = "",
                    const std::string& catalogExtra = "") {
    PageSpec page{content, resources};
    page.extra = pageExtra;
    // One page and no info make five objects: catalog 1, page tree 2, font 3, page 4 and its
    // content 5. That is why the strings passed in can name 6 0 R before objects has added
    // anything.
    PagesPdf document({page}, "", catalogExtra);
    objects(document.file());
    return document.bytes();
}

// Objects 6 onwards: each refers to the next by the body made of its number, the last is end.
void chain(PdfFile& file, const std::function<std::string(int next)>& link, const std::string& end) {
    // Expects the file to hold five objects already. With 100000 levels the links are objects 6 to
    // 100005; the last one names 7 + 99999 = 100006, which is the number end gets. An object added
    // after the chain is therefore 7 + levels.
    for (int i = 0; i < levels; ++i) {
        file.add(link(7 + i));
    }
    file.add(end);
}

// Each form paints the next through its own /Resources. The /Length of 5 counts the bytes of "/F
// Do" and must change with them.
std::string formTo(int next) {
    return "<< /Type /XObject /Subtype /Form /BBox [0 0 10 10] /Resources << /XObject << /F " +
           reference(next) + " >> >> /Length 5 >>\nstream\n/F Do\nendstream";
}

// Ends a chain of forms by painting a rectangle and calling nothing further; its /Length of 12
// counts the bytes of "0 0 5 5 re f".
const std::string lastForm =
    "<< /Type /XObject /Subtype /Form /BBox [0 0 10 10] /Length 12 >>\nstream\n0 0 5 5 re f\nendstream";

std::string deepPageTree() {
    PdfFile file;
    file.add("<< /Type /Catalog /Pages 2 0 R >>");
    // The tree nodes are objects 2 to 100001, each with the next as its only kid and the one
    // before as its parent. The first has no /Parent, being the root; the last names object
    // 100002, the page added after the loop.
    for (int i = 0; i < levels; ++i) {
        const int number = 2 + i;
        file.add("<< /Type /Pages /Kids [" + reference(number + 1) + "] /Count 1" +
                 (i > 0 ? " /Parent " + reference(number - 1) : std::string()) + " >>");
    }
    file.add("<< /Type /Page /Parent " + reference(levels + 1) + " /MediaBox [0 0 612 792] >>");
    return file.bytes("/Root 1 0 R");
}

TEST(Deep, EveryShapeEndsWithAStatusOfTheReadersOwn) {
    // The whole nesting sits in one object or one content stream, so the parser itself meets it,
    // while the chains below need a reference resolved at each level.
    const std::string deepArrays = std::string(levels, '[') + std::string(levels, ']');
    const std::string deepDictionaries = [] {
        std::string text;
        for (int i = 0; i < levels; ++i) text += "<< /A ";
        text += "1";
        for (int i = 0; i < levels; ++i) text += " >>";
        return text;
    }();
    const auto nothing = [](PdfFile&) {};
    const struct {
        const char* name;
        std::string bytes;
    } cases[] = {
        {"a page tree", deepPageTree()},
        {"arrays in the content", onePage("<< >>", deepArrays + " pop", nothing)},
        {"dictionaries in the content", onePage("<< >>", deepDictionaries + " pop", nothing)},
        {"arrays in an object", onePage("<< >>", "", [&](PdfFile& f) { f.add(deepArrays); }, "/X 6 0 R")},
        {"dictionaries in an object",
         onePage("<< >>", "", [&](PdfFile& f) { f.add(deepDictionaries); }, "/X 6 0 R")},
        {"an indirect chain to the resources",
         onePage("6 0 R", "BT /F1 12 Tf 72 700 Td (Hello) Tj ET",
                 [](PdfFile& f) { chain(f, reference, "<< /Font << /F1 3 0 R >> >>"); })},
        {"forms painted from the content",
         onePage("<< /XObject << /F 6 0 R >> >>", "/F Do", [](PdfFile& f) { chain(f, formTo, lastForm); })},
        {"forms painted from an annotation's appearance",
         onePage("<< >>", "",
                 [](PdfFile& f) {
                     chain(f, formTo, lastForm);
                     // The chain took objects 6 to 100006, so this annotation is 100007, the 7 +
                     // levels that /Annots names.
                     f.add("<< /Type /Annot /Subtype /Square /Rect [0 0 10 10] /AP << /N 6 0 R >> >>");
                 },
                 "/Annots [" + reference(7 + levels) + "]")},
        {"soft masks inside soft masks",
         onePage("<< /ExtGState << /G << /SMask << /S /Luminosity /G 6 0 R >> >> >> >>",
                 "/G gs 0 0 10 10 re f",
                 [](PdfFile& f) {
                     chain(f,
                           [](int next) {
                               return "<< /Type /XObject /Subtype /Form /BBox [0 0 10 10] /Group << /S "
                                      "/Transparency >> /Resources << /ExtGState << /G << /SMask << /S "
                                      "/Luminosity /G " + reference(next) + " >> >> >> >> /Length 20 "
                                      ">>\nstream\n/G gs 0 0 5 5 re f\nendstream";
                           },
                           lastForm);
                 })},
        {"colour spaces based on colour spaces",
         onePage("<< /ColorSpace << /C 6 0 R >> >>", "/C cs 0 sc 0 0 10 10 re f",
                 [](PdfFile& f) {
                     chain(f, [](int next) { return "[/Indexed " + reference(next) + " 0 <000000>]"; },
                           "/DeviceRGB");
                 })},
        {"a name tree of destinations",
         onePage("<< >>", "",
                 [](PdfFile& f) {
                     // Each node claims the same range, (a) to (z), so no level can rule (d) out
                     // and a search has to go down to the leaf.
                     chain(f, [](int next) { return "<< /Kids [" + reference(next) + "] /Limits [(a) (z)] >>"; },
                           "<< /Names [(d) [4 0 R /Fit]] /Limits [(a) (z)] >>");
                     f.add("<< /Type /Annot /Subtype /Link /Rect [0 0 100 100] /Dest (d) >>");
                 },
                 "/Annots [" + reference(7 + levels) + "]", "/Names << /Dests 6 0 R >>")},
        {"form fields inside form fields",
         onePage("<< >>", "",
                 [](PdfFile& f) {
                     f.add("<< /Type /Annot /Subtype /Widget /Rect [0 0 10 10] /FT /Tx /V (v) /T (w) /Parent 7 0 R >>");
                     // Here the nesting runs upwards: field 7 + i names 8 + i as its parent, and
                     // the last one names object 100007, the top field added next.
                     for (int i = 0; i < levels; ++i) f.add("<< /T (a) /Parent " + reference(8 + i) + " >>");
                     f.add("<< /T (top) >>");
                 },
                 "/Annots [6 0 R]")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Outcome outcome = readPdf(c.bytes);
        // Which of the three comes is left open for each shape. A refusal must still carry
        // notFollowed, so one made for another reason fails.
        EXPECT_TRUE(outcome.status == 0 || outcome.status == 2 || outcome.status == 3) << outcome.status;
        if (outcome.status == 3) {
            EXPECT_EQ(outcome.err, notFollowed);
        }
    }
}

}  // namespace
}  // namespace reader::testing
