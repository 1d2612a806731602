/*
 * Checks the list of notes the reader gives for each page: where a link leads, what kind, text and
 * field a note has, which words lie under it, and how many notes a document may hold. Each test
 * builds a PDF in memory, runs the reader on it and compares the result with expected values,
 * mostly whole note objects. Object numbers are written into the annotation strings by hand, so
 * they depend on the order in which objects are added.
 */
#include "pdffile.h"
#include "run.h"

#include <gtest/gtest.h>

namespace reader::testing {
namespace {

const std::string tooManyNotes = "The PDF has more notes and links than this check will compare.";

// Two pages: the first (object 4) blank, the second (object 6, index 1) printing "Hello world"
// and holding the annotations. Object 8 is a page-like object outside the page tree; 9 onwards
// are the annotations, and 9 + count onwards the extra objects.
std::string annotated(const std::vector<std::string>& annotations,
                      const std::vector<std::string>& extra = {}) {
    std::string list;
    for (std::size_t i = 0; i < annotations.size(); ++i) {
        list += std::to_string(9 + i) + " 0 R ";
    }
    PageSpec second{"BT /F1 24 Tf 72 700 Td (Hello world) Tj ET"};
    // The trailing null and 5 are no annotations; the tests expect no entry for them, and no
    // failure either.
    second.extra = "/Annots [" + list + " null 5]";
    PagesPdf document({PageSpec{}, second}, "",
                      "/Names << /Dests << /Names [(chapter) [4 0 R /Fit]] >> >>");
    // It names the page tree as its parent, but the tree's /Kids does not list it, so a
    // destination pointing here has no page index.
    document.file().add("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] >>");
    for (const std::string& annotation : annotations) {
        document.file().add(annotation);
    }
    for (const std::string& object : extra) {
        document.file().add(object);
    }
    return document.bytes();
}

// Gives all six keys, empty unless set, because the tests compare whole objects: a key the reader
// fills without reason fails just as a missing one does.
nlohmann::json note(const std::string& sub, const std::string& target = "",
                    const std::string& contents = "", const std::string& field = "",
                    const std::string& value = "", const std::string& under = "") {
    return {{"sub", sub},     {"contents", contents}, {"target", target},
            {"field", field}, {"val", value},         {"under", under}};
}

// The rectangle lies well away from the words at height 700, so under stays empty in the expected
// notes.
std::string link(const std::string& entries) {
    return "<< /Type /Annot /Subtype /Link /Rect [400 400 420 420] " + entries + " >>";
}

TEST(Notes, TargetsFollowTheirRulesInOrder) {
    // An address wins over a destination, and an action that yields no target gives way to the
    // annotation's own /Dest. A go-to or destination that finds no page expects goto:1, the index
    // of the page the link is on. The empty target is kept for links with no address, go-to action
    // or destination.
    const struct {
        const char* name;
        std::string annotation;
        std::string target;
    } cases[] = {
        {"a web address", link("/A << /S /URI /URI (https://example.com/a?b=c#d) >>"),
         "https://example.com/a?b=c#d"},
        {"a go-to to the first page", link("/A << /S /GoTo /D [4 0 R /Fit] >>"), "goto:0"},
        {"a go-to naming no page", link("/A << /S /GoTo /D [null /Fit] >>"), "goto:1"},
        {"a go-to without destination", link("/A << /S /GoTo >>"), "goto:1"},
        {"a go-to to a page outside the document", link("/A << /S /GoTo /D [8 0 R /Fit] >>"),
         "goto:1"},
        {"a go-to to a named destination", link("/A << /S /GoTo /D (chapter) >>"), "goto:0"},
        {"a go-to to an unknown name", link("/A << /S /GoTo /D (nowhere) >>"), "goto:1"},
        {"a destination of its own", link("/Dest [4 0 R /XYZ 0 0 0]"), "goto:0"},
        {"a destination by page number", link("/Dest [0 /Fit]"), "goto:0"},
        {"a page number the document lacks", link("/Dest [7 /Fit]"), "goto:1"},
        {"a web action without address falls through",
         link("/A << /S /URI >> /Dest [4 0 R /Fit]"), "goto:0"},
        {"an address before a destination",
         link("/A << /S /URI /URI (https://example.com/) >> /Dest [4 0 R /Fit]"),
         "https://example.com/"},
        {"a named action leads nowhere", link("/A << /S /Named /N /NextPage >>"), ""},
        {"a named action with a destination", link("/A << /S /Named /N /NextPage >> /Dest [6 0 R "
                                                   "/Fit]"),
         "goto:1"},
        {"nothing at all", link(""), ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Outcome outcome = readPdf(annotated({c.annotation}));
        ASSERT_EQ(outcome.status, 0) << outcome.err;
        EXPECT_EQ(outcome.json()["pages"][1]["alist"], nlohmann::json::array({note("Link", c.target)}));
    }
}

// Named destinations are found however their tree is built. MuPDF's own lookup of a name the
// tree lacks walks every path through it: forty kids shared at each of fifteen levels would take
// forty to the fifteenth steps.
TEST(Notes, NamedDestinationsAreFoundInTreesOfEveryShape) {
    const auto sharedKids = [] {
        std::vector<std::string> nodes;
        // Levels 0 to 14 become objects 8 to 22. Each names the next object forty times, and the
        // leaf with (d) is object 23, so the file stays small while the paths through it multiply
        // by forty at each level.
        for (int level = 0; level < 15; ++level) {
            std::string kids;
            for (int i = 0; i < 40; ++i) kids += std::to_string(9 + level) + " 0 R ";
            nodes.push_back("<< /Kids [" + kids + "] /Limits [(a) (z)] >>");
        }
        nodes.push_back("<< /Names [(d) [4 0 R /Fit]] /Limits [(a) (z)] >>");
        return nodes;
    };
    const auto wideLeaf = [] {
        std::string names;
        // Starting at 100000 gives each number six digits, so the names a100000 to a199999 stand
        // in sorted order, and (d) comes after them.
        for (int i = 0; i < 100000; ++i) names += "(a" + std::to_string(100000 + i) + ") [6 0 R /Fit] ";
        return std::vector<std::string>{"<< /Names [" + names + "(d) [4 0 R /Fit]] >>"};
    };
    const struct {
        const char* name;
        std::vector<std::string> nodes;  // from object 8, the root first
    } cases[] = {
        {"kids shared at every level", sharedKids()},
        {"kids that lead back up or are missing",
         {"<< /Kids [9 0 R 99999 0 R 8 0 R] >>", "<< /Kids [8 0 R] /Names [(d) [4 0 R /Fit]] >>"}},
        {"a leaf of a hundred thousand names", wideLeaf()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The nodes begin at object 8 and the two links follow them. With the sixteen nodes of the
        // first case the links are objects 24 and 25.
        const int first = 8 + static_cast<int>(c.nodes.size());
        PageSpec second{"BT /F1 24 Tf 72 700 Td (Hello world) Tj ET"};
        second.extra = "/Annots [" + std::to_string(first) + " 0 R " + std::to_string(first + 1) + " 0 R]";
        PagesPdf document({PageSpec{}, second}, "", "/Names << /Dests 8 0 R >>");
        for (const std::string& node : c.nodes) document.file().add(node);
        document.file().add(link("/Dest (d)"));
        document.file().add(link("/A << /S /GoTo /D (missing) >>"));
        const Outcome outcome = readPdf(document.bytes());
        ASSERT_EQ(outcome.status, 0) << outcome.err;
        // The second link matters as much as the first: a name that is not there gives a search no
        // reason to stop early, so it would walk every shared path or circle through the kids that
        // lead back up.
        EXPECT_EQ(outcome.json()["pages"][1]["alist"],
                  nlohmann::json::array({note("Link", "goto:0"), note("Link", "goto:1")}));
    }
}

TEST(Notes, KindsTextsFieldsAndTheWordsUnderThem) {
    // These become objects 9 to 15, which the references between them count on: the popup is 10,
    // its parent 9, and the widget named "first" is 12.
    const std::vector<std::string> annotations{
        "<< /Type /Annot /Subtype /Text /Rect [500 500 520 520] /Contents (Remember this) "
        "/T (An author) /Popup 10 0 R >>",
        "<< /Type /Annot /Subtype /Popup /Rect [500 400 600 500] /Parent 9 0 R >>",
        "<< /Type /Annot /Subtype /Widget /FT /Tx /T (name) /V (Ada Lovelace) "
        "/Rect [300 300 400 320] >>",
        "<< /Type /Annot /Subtype /Widget /Parent 16 0 R /T (first) /Rect [300 200 400 220] >>",
        "<< /Type /Annot /Subtype /Widget /FT /Btn /T (agree) /V /Yes /AS /Yes "
        "/Rect [300 100 310 110] >>",
        "<< /Type /Annot /Subtype /Highlight /Rect [70 690 125 725] /Contents (Look) >>",
        "<< /Type /Annot /Subtype /A#2FB /Rect [0 0 0 0] >>",
    };
    // Object 16, right after the seven annotations. Widget 12 has neither /FT nor /V of its own,
    // so its value Grace comes from here, and its name is joined from both: person.first.
    const std::vector<std::string> extra{"<< /FT /Tx /T (person) /V (Grace) /Kids [12 0 R] >>"};
    const Outcome outcome = readPdf(annotated(annotations, extra));
    ASSERT_EQ(outcome.status, 0) << outcome.err;
    const auto alist = outcome.json()["pages"][1]["alist"];
    // The order is that of /Annots. The highlight ends at x = 125, about where "Hello" ends, so
    // "world" is not under it. In the last subtype #2F is the PDF escape for a slash, and the
    // expected name AB leaves it out.
    const nlohmann::json expected = nlohmann::json::array({
        note("Text", "", "Remember this"),
        note("Popup"),
        note("Widget", "", "", "name", "Ada Lovelace"),
        note("Widget", "", "", "person.first", "Grace"),
        note("Widget", "", "", "agree", "Yes"),
        note("Highlight", "", "Look", "", "", "Hello"),
        note("AB"),
    });
    EXPECT_EQ(alist, expected);
    // A page without annotations has an empty list, not a missing key.
    EXPECT_EQ(outcome.json()["pages"][0]["alist"], nlohmann::json::array());
}

// count annotations, all the one object, on each page.
std::string withNotes(const std::vector<int>& counts) {
    std::vector<PageSpec> pages;
    for (const int count : counts) {
        std::string list;
        for (int i = 0; i < count; ++i) {
            list += "4 0 R ";
        }
        pages.push_back({"", "<< >>", "[0 0 612 792]", "/Annots [" + list + "]"});
    }
    PagesPdf document(pages);
    document.file().set(3, "<< /Type /Annot /Subtype /Square /Rect [10 10 20 20] >>");
    return document.bytes();
}

TEST(Notes, AtMostFiveThousandOverThePagesReadSoFar) {
    const Outcome most = readPdf(withNotes({5000}));
    ASSERT_EQ(most.status, 0) << most.err;
    EXPECT_EQ(most.json()["pages"][0]["alist"].size(), 5000u);

    // The counts add up to 5001, 5001 and 5010. In the last two no single count passes 5000, so
    // only a limit on the sum refuses them, and the closing 0 shows that a later page without
    // notes does not undo the refusal.
    for (const auto& counts : {std::vector<int>{5001}, std::vector<int>{2500, 2501},
                               std::vector<int>{4000, 10, 1000, 0}}) {
        const Outcome over = readPdf(withNotes(counts));
        EXPECT_EQ(over.status, 3);
        EXPECT_EQ(over.err, tooManyNotes);
        EXPECT_EQ(over.out, "");
    }
}

}  // namespace
}  // namespace reader::testing
