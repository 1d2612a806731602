/*
 * Runs the reader on whole documents and checks its status, its stderr and the JSON it prints.
 * Status 0 brings a result, 2 means unreadable and comes with no words, and 3 is a refusal with
 * one fixed sentence. The tests cover page and size limits, broken or locked files, document
 * information, the text and its lines, and the two grey renderings of each page's media box. Most
 * start from a well-formed document and replace single objects by number before taking its bytes,
 * so they lean on the fixed numbering of PagesPdf.
 */
#include "pdffile.h"
#include "run.h"

#include <glib.h>
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace reader::testing {
namespace {

const std::string lockedWords = "The PDF is locked with a password.";
const std::string tooManyPages = "The PDF has more pages than this check will compare.";

std::vector<PageSpec> blankPages(std::size_t count) {
    return std::vector<PageSpec>(count, PageSpec{});
}

// The words go into a PDF literal string as they are, so a caller must escape parentheses and
// backslashes itself. The baseline lies at y = 700, which the tests of lines count on.
std::string textPage(const std::string& words) {
    return "BT /F1 24 Tf 72 700 Td (" + words + ") Tj ET";
}

std::vector<unsigned char> decoded(const std::string& base64) {
    gsize size = 0;
    // GLib allocates the result, so it is copied into the vector and then released with g_free.
    guchar* bytes = g_base64_decode(base64.c_str(), &size);
    std::vector<unsigned char> result(bytes, bytes + size);
    g_free(bytes);
    return result;
}

// A refusal must leave stdout empty as well: a partial result beside the status could be taken for
// a description of the document.
void expectRefused(const Outcome& outcome, const std::string& words) {
    EXPECT_EQ(outcome.status, 3);
    EXPECT_EQ(outcome.err, words);
    EXPECT_EQ(outcome.out, "");
}

// Unlike a refusal, this ending gives no words at all, so anything a library prints on stderr
// fails the test too.
void expectUnreadable(const Outcome& outcome) {
    EXPECT_EQ(outcome.status, 2);
    EXPECT_EQ(outcome.err, "");
    EXPECT_EQ(outcome.out, "");
}

TEST(Reading, BlankPageGivesItsExactObject) {
    const Outcome outcome = readPdf(PagesPdf(blankPages(1)).bytes());
    ASSERT_EQ(outcome.status, 0) << outcome.err;
    EXPECT_EQ(outcome.err, "");
    // All-white bytes in Base64: 12288 and 196608 bytes are whole groups of three.
    const std::string expected =
        R"({"info":{"author":"","keywords":"","subject":"","title":""},"pages":[{"alist":[],"img":")" +
        std::string(16384, '/') + R"(","imgf":")" + std::string(262144, '/') +
        R"(","lines":[],"ops":[0,0],"text":""}]})";
    // The whole output is compared, which also fixes the order of the keys and rules out spaces
    // and a closing newline. Each white pixel is a byte of 255, and Base64 writes six set bits as
    // a slash: 96 × 128 = 12288 bytes become 16384 slashes, and 384 × 512 = 196608 become 262144.
    EXPECT_EQ(outcome.out, expected);
}

TEST(Reading, OnlyTheFirstTwentyPagesGetTheFineRendering) {
    const Outcome outcome = readPdf(PagesPdf(blankPages(21)).bytes());
    ASSERT_EQ(outcome.status, 0) << outcome.err;
    const auto pages = outcome.json()["pages"];
    ASSERT_EQ(pages.size(), 21u);
    for (std::size_t i = 0; i < 21; ++i) {
        // Indexes 0 to 19 carry imgf. Page 21 must lack the key altogether, while the coarse img
        // stays at full size on each page.
        EXPECT_EQ(pages[i].contains("imgf"), i < 20) << "page " << i;
        EXPECT_EQ(pages[i]["img"].get<std::string>().size(), 16384u);
    }
}

TEST(Reading, ThreeHundredPagesAreReadAndOneMoreIsRefused) {
    std::vector<PageSpec> pages;
    for (int i = 0; i < 301; ++i) {
        // Each page prints its own number, so that a page out of place shows in its text.
        pages.push_back({textPage("Page " + std::to_string(i + 1))});
    }
    // The first 300 of the same 301 pages, so the page count is what separates the document that
    // is read from the one refused below.
    PagesPdf most(std::vector<PageSpec>(pages.begin(), pages.begin() + 300));
    const Outcome read = readPdf(most.bytes());
    ASSERT_EQ(read.status, 0) << read.err;
    const auto list = read.json()["pages"];
    ASSERT_EQ(list.size(), 300u);
    // The threads must not change the page order.
    for (std::size_t i = 0; i < 300; ++i) {
        EXPECT_EQ(list[i]["text"], "Page " + std::to_string(i + 1) + "\n\n") << i;
    }
    // The refusal concerns the whole document: the first 300 pages are not given either, as
    // expectRefused wants stdout empty.
    expectRefused(readPdf(PagesPdf(pages).bytes()), tooManyPages);
}

TEST(Reading, RefusalsAndUnreadableDocuments) {
    const std::string good = PagesPdf(blankPages(1)).bytes();

    PdfFile noPages;
    noPages.add("<< /Type /Catalog /Pages 2 0 R >>");
    noPages.add("<< /Type /Pages /Kids [] /Count 0 >>");

    // The first reader trusts the tree's /Count, the second counts the pages.
    PdfFile counts;
    // The tree claims two pages but lists one, so a count taken from /Count and one taken by
    // walking /Kids differ by one.
    counts.add("<< /Type /Catalog /Pages 2 0 R >>");
    counts.add("<< /Type /Pages /Kids [3 0 R] /Count 2 >>");
    counts.add("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] >>");

    const struct {
        const char* name;
        std::string bytes;
    } cases[] = {
        {"not a PDF", "This is plain text, and no PDF at all.\n"},
        {"cut short", good.substr(0, 60)},
        {"no pages", noPages.bytes("/Root 1 0 R")},
        {"counts disagree", counts.bytes("/Root 1 0 R")},
        // Without a trailer the first reader still finds the catalog; the second gives up.
        {"only the first reader opens it", good.substr(0, good.find("xref"))},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        expectUnreadable(readPdf(c.bytes));
    }
}

// A page whose object, content or resources MuPDF cannot load would be drawn blank, and two
// documents that every viewer shows differently would give the same description.
TEST(Reading, APageThatCannotBeReadIsNeverABlankPage) {
    // Left open on purpose: each case adds its entries and closes the dictionary itself, or spoils
    // it before the end.
    const std::string pageStart = "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] ";
    const struct {
        const char* name;
        std::string page;     // the page object's body
        std::string content;  // the body of the object after it
    } cases[] = {
        {"a stray ) ( in the page", pageStart + "/Contents 5 0 R ) ( >>", ""},
        {"an entry nested 400 arrays deep",
         pageStart + "/Contents 5 0 R /Deep " + std::string(400, '[') + std::string(400, ']') + " >>",
         ""},
        {"a page that is no dictionary", "[/Type /Page /MediaBox [0 0 612 792]]", ""},
        {"a content object that does not load", pageStart + "/Contents 5 0 R >>",
         "<< /Length 10 ) ( >>\nstream\n0 0 10 10 re f\nendstream"},
        {"a content array with a broken item", pageStart + "/Contents [5 0 R] >>", "<< ) ( >>"},
        {"resources that do not load", pageStart + "/Contents 5 0 R /Resources 6 0 R >>", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The document starts out readable, with the page as object 4 and its content as object 5.
        // Each case then spoils one of them or points to the broken object 6.
        PagesPdf document({{textPage("Pay 100 euros")}});
        document.file().set(document.page(0), c.page);
        // An empty content keeps the readable stream, so that the fault in the page object or its
        // resources is the only one.
        if (!c.content.empty()) {
            document.file().set(document.page(0) + 1, c.content);
        }
        // Object 6 is added in each case, but only the last one names it, as the page's
        // /Resources. In the others it lies unused and must not be what decides the status.
        document.file().add("<< /Font << /F1 3 0 R >> ) ( >>");
        expectUnreadable(readPdf(document.bytes()));
    }
}

// MuPDF leaves out what it cannot decode, and gives up the rest of a page after some syntax
// errors, and says so only in its warnings: the page that is left is not the page.
TEST(Reading, APageWhoseContentMuPdfLeftOutIsNeverShownWithoutIt) {
    const std::string garbage = "this is not zlib data at all";
    // Builds a stream whose /Length is right, so that the failure comes from the decoding alone
    // and not from a stream cut at the wrong place.
    const auto broken = [&garbage](const std::string& entries) {
        return "<< " + entries + " /Filter /FlateDecode /Length " + std::to_string(garbage.size()) +
               " >>\nstream\n" + garbage + "\nendstream";
    };
    std::string errors;
    // Thirty rounds of four stray closing tokens, 120 in all. They stand between two pieces of
    // text, so if the interpreter gives up among them "Pay" is drawn and "900 euros" is lost.
    for (int i = 0; i < 30; ++i) errors += ") ] >> } ";
    // In the second case the page's extra entries repeat /Contents after the one PagesPdf writes,
    // and the case needs the later entry to count: object 5 is readable, and only the array brings
    // in the broken object 6.
    const struct {
        const char* name;
        PageSpec page;
        std::string content;  // the page's content object, or empty to keep it
        std::string added;    // object 6
    } cases[] = {
        {"content that does not decode", {textPage("Pay")}, broken(""), ""},
        {"a part of the content that does not decode",
         {textPage("Pay"), "<< /Font << /F1 3 0 R >> >>", "[0 0 612 792]", "/Contents [5 0 R 6 0 R]"},
         "",
         broken("")},
        {"a form whose content does not decode",
         {textPage("Pay") + " /X Do", "<< /Font << /F1 3 0 R >> /XObject << /X 6 0 R >> >>"},
         "",
         broken("/Type /XObject /Subtype /Form /BBox [0 0 612 792] /Resources << /Font << /F1 3 0 R >> >>")},
        {"content given up after too many syntax errors",
         {textPage("Pay") + " " + errors + textPage("900 euros")},
         "",
         ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PagesPdf document({c.page});
        if (!c.content.empty()) {
            document.file().set(document.page(0) + 1, c.content);
        }
        // The document has five objects at this point, so the added one gets number 6, as the
        // cases write it.
        if (!c.added.empty()) {
            document.file().add(c.added);
        }
        expectUnreadable(readPdf(document.bytes()));
    }

    // A Length that lies is mended by MuPDF, which finds the stream's end itself: nothing is lost.
    PagesPdf lying({{textPage("Pay 100 euros")}});
    // The content is 44 bytes long. Taken at its word, the /Length of 5 would leave only "BT /F"
    // and an empty page, so the full text below shows that the real end was found.
    lying.file().set(lying.page(0) + 1, "<< /Length 5 >>\nstream\n" + textPage("Pay 100 euros") + "\nendstream");
    const Outcome outcome = readPdf(lying.bytes());
    ASSERT_EQ(outcome.status, 0) << outcome.err;
    EXPECT_EQ(outcome.json()["pages"][0]["text"], "Pay 100 euros\n\n");
}

TEST(Reading, MediaBoxLimits) {
    // A side of 1 or of 100000 is already out, while 1.5 and 99999 are still read. Corners given
    // in the other order make the same box, and a name in place of a number makes the page
    // unreadable.
    const struct {
        const char* box;
        int status;
    } cases[] = {
        {"[0 0 1.5 99999]", 0}, {"[0 0 1 792]", 2},      {"[0 0 612 1]", 2},
        {"[0 0 100000 792]", 2}, {"[0 0 612 100000]", 2}, {"[0 0 /wide 792]", 2},
        {"[612 792 0 0]", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.box);
        PageSpec page;
        page.mediaBox = c.box;
        const Outcome outcome = readPdf(PagesPdf({page}).bytes());
        EXPECT_EQ(outcome.status, c.status);
        // The stderr is empty for both statuses: a bad box counts as unreadable and not as a
        // refusal, so it has no words.
        EXPECT_EQ(outcome.err, "");
    }
}

TEST(Reading, BadMediaBoxOnAMiddlePageWinsOverALaterRefusal) {
    std::vector<PageSpec> pages = blankPages(6);
    // The fourth page is half a point wide, below the limit that MediaBoxLimits pins down, so by
    // itself it ends in status 2.
    pages[3].mediaBox = "[0 0 0.5 792]";
    // Page 6 paints a form that paints itself, which alone would be refused.
    pages[5].content = "/Me Do";
    pages[5].resources = "<< /XObject << /Me 9 0 R >> >>";
    PagesPdf document(pages);
    PdfFile& file = document.file();
    while (file.reserve() < 9) {
    }
    file.set(9, "<< /Type /XObject /Subtype /Form /BBox [0 0 10 10] /Resources << /XObject << "
                "/Me 9 0 R >> >> /Length 6 >>\nstream\n/Me Do\nendstream");
    expectUnreadable(readPdf(document.bytes()));
}

TEST(Reading, LockedWithAUserPasswordIsRefusedAndAnOwnerPasswordIsNot) {
    const std::string folder = scratchFolder();
    const std::string plain = folder + "/plain.pdf";
    // The stream is a temporary, closed at the end of this statement, so the file is complete
    // before qpdf opens it.
    std::ofstream(plain, std::ios::binary) << PagesPdf({{textPage("Secret words")}}).bytes();
    const auto encrypted = [&](const std::string& user, const std::string& name) {
        const std::string path = folder + "/" + name;
        // An EXPECT and not an ASSERT, because a failing ASSERT returns without a value, which a
        // lambda returning a string does not allow. If qpdf fails, the test goes on with whatever
        // bytes the path gives and fails there too.
        EXPECT_TRUE(runProgram(
            {"/usr/bin/qpdf", "--encrypt", user, "owner-secret", "256", "--", plain, path}));
        std::ifstream file(path, std::ios::binary);
        std::ostringstream bytes;
        bytes << file.rdbuf();
        return bytes.str();
    };
    expectRefused(readPdf(encrypted("user-secret", "user.pdf")), lockedWords);
    // An empty user password lets anyone open the file; the owner password only guards the
    // permissions. The reader is expected to read such a document in full and not to call it
    // locked.
    const Outcome owner = readPdf(encrypted("", "owner.pdf"));
    ASSERT_EQ(owner.status, 0) << owner.err;
    EXPECT_EQ(owner.json()["pages"][0]["text"], "Secret words\n\n");
}

TEST(Reading, DocumentInformation) {
    // Strings keep their outer spaces. The author is UTF-16 after the mark FEFF, so 00C9 is the
    // first letter of the expected name. Keywords given as an array are joined with commas, but a
    // single item that is no string, like the 3 in the last case, empties the whole field.
    const struct {
        const char* name;
        std::string info;
        nlohmann::json expected;
    } cases[] = {
        {"none", "",
         {{"title", ""}, {"author", ""}, {"subject", ""}, {"keywords", ""}}},
        {"strings as they stand",
         "<< /Title (  A title, spaced  ) /Author <FEFF00C9006D0069006C0065> /Subject (S) "
         "/Keywords [(red) (green)] >>",
         {{"title", "  A title, spaced  "},
          {"author", "\u00c9mile"},
          {"subject", "S"},
          {"keywords", "red,green"}}},
        {"other kinds give nothing", "<< /Title 12 /Author /Name /Keywords [(a) 3] >>",
         {{"title", ""}, {"author", ""}, {"subject", ""}, {"keywords", ""}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Outcome outcome = readPdf(PagesPdf(blankPages(1), c.info).bytes());
        ASSERT_EQ(outcome.status, 0) << outcome.err;
        EXPECT_EQ(outcome.json()["info"], c.expected);
    }
}

TEST(Reading, LinesAreInThePagesOwnSpaceWithYUpwards) {
    // A media box that does not start at 0, so that the map back to PDF space shows.
    PageSpec page;
    // The box is 612 × 792 as usual, but its corner is at (100, 200). A reader that forgot to add
    // the corner back would give the first line a height of about 700 in place of 900.
    page.mediaBox = "[100 200 712 992]";
    // The second Td moves relative to the first, so the baselines are at 900 and 900 - 600 = 300.
    page.content = "BT /F1 20 Tf 172 900 Td (Top line) Tj 0 -600 Td (Low line) Tj ET";
    const Outcome outcome = readPdf(PagesPdf({page}).bytes());
    ASSERT_EQ(outcome.status, 0) << outcome.err;
    const auto lines = outcome.json()["pages"][0]["lines"];
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0]["t"], "Top line");
    EXPECT_EQ(lines[1]["t"], "Low line");
    // y is the lower edge of a line, a little under the baseline to take in descenders, and y + h
    // the upper edge. Counted downwards from the top of the box, the first line would be near 992
    // - 900 = 92 and fail. Bounds are used because the exact edges depend on the font's metrics.
    for (const auto& [line, baseline] : {std::pair{lines[0], 900.0}, std::pair{lines[1], 300.0}}) {
        const double y = line["y"];
        const double h = line["h"];
        const double w = line["w"];
        EXPECT_LT(y, baseline);
        EXPECT_GT(y, baseline - 10);
        EXPECT_GT(y + h, baseline + 10);
        EXPECT_LT(h, 30);
        EXPECT_GT(w, 60);
        EXPECT_LT(w, 100);
    }
    EXPECT_EQ(outcome.json()["pages"][0]["text"], "Top line\n\nLow line\n\n");
}

TEST(Reading, TheTextLeavesOutEveryGlyphWhollyOutsideTheMediaBox) {
    // At 20 points, "Gone " ends 5 points left of the box, so that its glyphs lie wholly
    // outside and the "E" that follows crosses the edge; "Away" lies to the right, "Above" above.
    PageSpec page;
    // In Helvetica "Gone " is 2.724 em wide, at 20 points 54.48, and -59.48 + 54.48 = -5. The E
    // therefore starts at -5 and reaches past 0. "Away" begins at 700, beyond the width of 612,
    // and "Above" at 800, over the height of 792.
    page.content =
        "BT /F1 20 Tf 72 700 Td (Stay) Tj ET BT /F1 20 Tf -59.48 600 Td (Gone Edge) Tj ET "
        "BT /F1 20 Tf 700 500 Td (Away) Tj ET BT /F1 20 Tf 72 800 Td (Above) Tj ET";
    const Outcome outcome = readPdf(PagesPdf({page}).bytes());
    ASSERT_EQ(outcome.status, 0) << outcome.err;
    const auto json = outcome.json()["pages"][0];
    // A glyph that is partly inside stays, which is why the E is there. The test works glyph by
    // glyph: "Gone" goes although it belongs to the same string as "Edge".
    EXPECT_EQ(json["text"], "Stay\n\nEdge\n\n");
    ASSERT_EQ(json["lines"].size(), 2u);
    EXPECT_EQ(json["lines"][1]["t"], "Edge");
}

TEST(Reading, TheResultIsTheCanonicalTextOfItsObject) {
    // Quotes, a backslash, control characters and bytes that are not UTF-8, in the pages' text,
    // their lines and notes and in the document information, beside both renderings and none.
    PageSpec page{textPage(R"(Say \"so\" \\ \001 \t \377 end)")};
    page.extra = "/Annots [<< /Type /Annot /Subtype /Text /Rect [10 10 20 20] "
                 "/Contents (a \"note\" \\ \002 \376 end) >>]";
    // Twenty-one copies, so that the last page lies past the limit for the fine rendering and both
    // shapes of a page object occur in one result.
    std::vector<PageSpec> pages(21, page);
    const Outcome outcome = readPdf(PagesPdf(pages, R"(/Title (A \"title\" \003))").bytes());
    ASSERT_EQ(outcome.status, 0) << outcome.err;
    const auto json = outcome.json();
    // Parsing the output and writing it again must give the same bytes. The library's default
    // object sorts its keys, and dump with -1 adds no spaces, so another key order, other spacing
    // or another way of escaping shows up as a difference.
    EXPECT_EQ(outcome.out, json.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
    EXPECT_TRUE(json["pages"][19].contains("imgf"));
    EXPECT_FALSE(json["pages"][20].contains("imgf"));
    // Shows that the note's quotes come through as plain quotes once parsed; the comparison above
    // would also hold for a text that had lost them.
    EXPECT_NE(json["pages"][0]["alist"][0]["contents"].get<std::string>().find("\"note\""),
              std::string::npos);
}

TEST(Reading, TheMediaBoxFillsBothRenderingsWithScalesOfTheirOwn) {
    // The top left quarter of the media box is black.
    PageSpec page;
    page.mediaBox = "[100 100 712 892]";
    // The rectangle runs from x = 100 to 406 and from y = 496 to 892, half of the box's width and
    // half of its height, and touches its top left corner.
    page.content = "0 g 100 496 306 396 re f";
    const Outcome outcome = readPdf(PagesPdf({page}).bytes());
    ASSERT_EQ(outcome.status, 0) << outcome.err;
    const auto json = outcome.json()["pages"][0];
    // The box has the proportions 612 to 792 and the pictures 3 to 4, so width and height need
    // separate scales: for img 96 / 612 and 128 / 792. With one scale for both, the box could not
    // fill the picture exactly.
    for (const auto& [key, width, height] : {std::tuple{"img", 96, 128}, {"imgf", 384, 512}}) {
        SCOPED_TRACE(key);
        const auto grey = decoded(json[key]);
        ASSERT_EQ(grey.size(), static_cast<std::size_t>(width * height));
        // Rows run from the top of the page downwards, one byte a pixel, so a small y is the upper
        // edge.
        const auto at = [&](int x, int y) { return grey[static_cast<std::size_t>(y * width + x)]; };
        EXPECT_EQ(at(1, 1), 0);
        // The samples keep a pixel or more away from the border between the quarters, where
        // rounding could give a grey. In img the border is at (48, 64) and the black sample at
        // (46, 62).
        EXPECT_EQ(at(width / 2 - 2, height / 2 - 2), 0);
        EXPECT_EQ(at(width / 2 + 1, 1), 255);
        EXPECT_EQ(at(1, height / 2 + 1), 255);
        EXPECT_EQ(at(width - 1, height - 1), 255);
    }
}

TEST(Reading, TheRenderingsAndLinesStayInTheMediaBoxWhateverElseThePageSays) {
    // The bottom left quarter of a 612 × 792 media box is black, and one line of text lies in
    // the top left quarter.
    const struct {
        const char* name;
        std::string treeEntries;
        std::string pageEntries;
    } cases[] = {
        {"a page without a media box", "", ""},
        {"a media box from the page tree", "/MediaBox [0 0 612 792]", ""},
        {"a turned page", "", "/MediaBox [0 0 612 792] /Rotate 90"},
        {"a smaller crop box elsewhere", "", "/MediaBox [0 0 612 792] /CropBox [306 396 612 792]"},
        {"a crop box elsewhere and a transparency group", "",
         "/MediaBox [0 0 612 792] /CropBox [306 396 612 792] "
         "/Group << /S /Transparency /CS /DeviceRGB >>"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PagesPdf document({{"0 g 0 0 306 396 re f " + textPage("Corner")}});
        PdfFile& file = document.file();
        // Objects 2 and 4 are written anew because PagesPdf gives each page a /MediaBox of its
        // own, which would hide the one from the tree and the lack of one.
        file.set(2, "<< /Type /Pages /Kids [4 0 R] /Count 1 " + c.treeEntries + " >>");
        file.set(document.page(0), "<< /Type /Page /Parent 2 0 R /Resources << /Font << /F1 3 0 "
                                   "R >> >> /Contents 5 0 R " + c.pageEntries + " >>");
        const Outcome outcome = readPdf(document.bytes());
        ASSERT_EQ(outcome.status, 0) << outcome.err;
        const auto json = outcome.json()["pages"][0];
        const auto grey = decoded(json["img"]);
        ASSERT_EQ(grey.size(), 96u * 128u);
        const auto at = [&](int x, int y) { return grey[static_cast<std::size_t>(y * 96 + x)]; };
        // Pixel (1, 126) is at the bottom left. Were the page turned by its /Rotate of 90, the
        // black quarter would move to the top left and this pixel would be white.
        EXPECT_EQ(at(1, 126), 0);
        EXPECT_EQ(at(46, 66), 0);
        EXPECT_EQ(at(50, 126), 255);
        EXPECT_EQ(at(94, 1), 255);
        ASSERT_EQ(json["lines"].size(), 1u);
        EXPECT_EQ(json["lines"][0]["t"], "Corner");
        // Just under the baseline of 700 in the page's own space, so neither the turn nor the crop
        // box may shift the line's coordinates.
        const double y = json["lines"][0]["y"];
        EXPECT_LT(y, 700);
        EXPECT_GT(y, 690);
    }
}

TEST(Reading, BrokenCrossReferencesAreReadQuietly) {
    // The padding goes in before object 1, so each entry of the table, and the startxref at the
    // end too, points ten bytes short.
    std::string bytes = PagesPdf({{textPage("Mended")}}).bytes();
    // Shift every object so that no offset in the table is right any more.
    bytes.insert(bytes.find("1 0 obj"), "% padding\n");
    const Outcome outcome = readPdf(bytes);
    ASSERT_EQ(outcome.status, 0);
    // The repair must leave no trace on stderr: a library's warnings are not to reach the caller
    // when the document is read.
    EXPECT_EQ(outcome.err, "");
    EXPECT_EQ(outcome.json()["pages"][0]["text"], "Mended\n\n");
}

TEST(Reading, ADocumentMendedHalfWayIsReadWhole) {
    std::vector<PageSpec> pages;
    // With forty pages there are pages on both sides of the damaged one, so the text of pages
    // before and after the repair can be checked.
    for (int i = 0; i < 40; ++i) {
        pages.push_back({textPage("Page " + std::to_string(i + 1))});
    }
    std::string bytes = PagesPdf(pages).bytes();
    // The table's entry for page 30's content points into the file header, so the reader only
    // finds the stream by mending the document when that page is read.
    const std::string free = "0000000000 65535 f \n";
    // Page 30 has index 29, so its content is object 5 + 2 × 29 = 63. Entries are 20 bytes each
    // and object 1 follows the free entry directly, which puts object 63 a further 62 entries on.
    const std::size_t line = bytes.find(free) + free.size() + 20 * 62;
    // Guards the arithmetic above: unless an entry for an object in use starts here, the
    // replacement would damage something else and the test would prove nothing.
    ASSERT_EQ(bytes.substr(line + 10, 9), " 00000 n ");
    // Ten digits replace ten, so the rest of the file keeps its place and the other offsets stay
    // right.
    bytes.replace(line, 10, "0000000003");
    const Outcome outcome = readPdf(bytes);
    ASSERT_EQ(outcome.status, 0) << outcome.err;
    EXPECT_EQ(outcome.err, "");
    const auto list = outcome.json()["pages"];
    ASSERT_EQ(list.size(), 40u);
    // Each page is checked, not only page 30, since a repair in the middle of reading could also
    // harm pages that were already open or come later.
    for (std::size_t i = 0; i < 40; ++i) {
        EXPECT_EQ(list[i]["text"], "Page " + std::to_string(i + 1) + "\n\n") << i;
    }
}

}  // namespace
}  // namespace reader::testing
