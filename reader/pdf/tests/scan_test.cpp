/*
 * Checks the pair of counts the reader reports for each page under "ops": how often text is made
 * invisible with 3 Tr, and how often an image is painted with Do. The helpers assemble small PDFs
 * out of literal objects, which refer to each other by fixed numbers, so the order in which
 * objects are added matters. The tests cover what is counted, how forms are followed, and the
 * limits on nesting and on the number of streams, past which a document is refused.
 */
#include "pdffile.h"
#include "run.h"

#include <gtest/gtest.h>

namespace reader::testing {
namespace {

// Compared with the whole of standard error, so a refusal prints this sentence and nothing more,
// not even a line break.
const std::string notFollowed = "The PDF is built in a way this check will not follow.";

// Object numbers of a one-page document: objects added after it start at 6.
constexpr int image = 6;
// The data is a single grey sample, the byte 0x80, which is what a 1 by 1 image at 8 bits needs
// and what /Length states.
const std::string imageObject =
    "<< /Type /XObject /Subtype /Image /Width 1 /Height 1 /ColorSpace /DeviceGray "
    "/BitsPerComponent 8 /Length 1 >>\nstream\n\x80\nendstream";

// The resources go in as written, so an empty string leaves the /Resources entry out altogether.
// /Length counts the content alone, not the line break before endstream.
std::string form(const std::string& resources, const std::string& content) {
    return "<< /Type /XObject /Subtype /Form /BBox [0 0 10 10] " + resources + " /Length " +
           std::to_string(content.size()) + " >>\nstream\n" + content + "\nendstream";
}

std::string onePage(const std::string& content, const std::string& resources,
                    const std::vector<std::string>& objects) {
    // The objects are numbered in the order given: the first becomes 6, the second 7.
    PagesPdf document({{content, resources}});
    for (const std::string& object : objects) {
        document.file().add(object);
    }
    return document.bytes();
}

TEST(Scan, CountsInvisibleTextAndImagesPaintedWithDo) {
    // In cases that add only the image, /Fm names an object 7 that does not exist; none of those
    // paints it.
    const std::string images = "<< /XObject << /Im 6 0 R /Fm 7 0 R >> >>";
    const struct {
        const char* name;
        std::string content;
        std::vector<std::string> objects;
        // The expected pair, invisible text first: "3 Tr 3 Tr 0 Tr /Im Do" gives {2, 1}.
        std::vector<int> ops;
    } cases[] = {
        {"two invisible, one other mode, one image", "3 Tr 3 Tr 0 Tr /Im Do", {imageObject}, {2, 1}},
        {"a real 3.0 is no integer", "3.0 Tr", {imageObject}, {0, 0}},
        {"a sign and leading zeros are still 3", "+3 Tr 003 Tr", {imageObject}, {2, 0}},
        {"only the last operand counts", "3 0 Tr /Im 3 Do", {imageObject}, {0, 0}},
        {"an inline image is not counted",
         "BI /W 1 /H 1 /CS /G /BPC 8 ID \x80 EI 3 Tr",
         {imageObject},
         {1, 0}},
        {"a form painted twice counts its image twice",
         "/Fm Do /Fm Do",
         {imageObject, form("/Resources << /XObject << /I 6 0 R >> >>", "3 Tr /I Do")},
         {2, 2}},
        {"a form without resources is not followed",
         "/Fm Do",
         {imageObject, form("", "3 Tr /Im Do")},
         {0, 0}},
        {"a form's names fall back to the page's resources",
         "/Fm Do",
         {imageObject, form("/Resources << >>", "/Im Do")},
         {0, 1}},
        {"a name that is missing or of another kind",
         "/Nothing Do /Fm Do",
         {imageObject, "<< /Type /XObject /Subtype /PS /Length 0 >>\nstream\n\nendstream"},
         {0, 0}},
        {"a stream that breaks off keeps its count",
         "3 Tr /Im Do ) 3 Tr /Im Do",
         {imageObject},
         {1, 1}},
        {"operators inside arrays are no operators", "[3 Tr] TJ /Im [/Im Do] Do", {imageObject},
         {0, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Outcome outcome = readPdf(onePage(c.content, images, c.objects));
        // Stops the test here on a failed run, before its output is parsed as JSON.
        ASSERT_EQ(outcome.status, 0) << outcome.err;
        EXPECT_EQ(outcome.json()["pages"][0]["ops"], nlohmann::json(c.ops));
    }
}

TEST(Scan, CountsStartAgainOnEachPageAndCoverEveryContentStream) {
    PagesPdf document({{"3 Tr"}, {"0 Tr"}});
    // The second page's content becomes an array of two streams.
    const int first = document.file().stream("", "3 Tr");
    // The two streams hold one 3 Tr each, so the page must report 2; a count carried over from the
    // first page would make it 3.
    const int second = document.file().stream("", "3 Tr");
    document.file().set(document.page(1), "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] "
                                          "/Contents [" + std::to_string(first) + " 0 R " +
                                              std::to_string(second) + " 0 R] >>");
    const Outcome outcome = readPdf(document.bytes());
    ASSERT_EQ(outcome.status, 0) << outcome.err;
    EXPECT_EQ(outcome.json()["pages"][0]["ops"], nlohmann::json({1, 0}));
    EXPECT_EQ(outcome.json()["pages"][1]["ops"], nlohmann::json({2, 0}));
}

// A page painting a chain of forms, each painting the next and the last painting an image.
std::string chain(int forms) {
    std::vector<std::string> objects{imageObject};
    for (int level = 1; level <= forms; ++level) {
        // Level n is object 6 + n, so it points to 6 + n + 1, and the last level points back to
        // the image. With two forms the chain is 7, 8, 6.
        const std::string next = level < forms ? std::to_string(image + level + 1) + " 0 R"
                                               : std::to_string(image) + " 0 R";
        objects.push_back(form("/Resources << /XObject << /N " + next + " >> >>", "/N Do"));
    }
    return onePage("/N Do", "<< /XObject << /N 7 0 R >> >>", objects);
}

TEST(Scan, FollowsTwelveLevelsOfFormsAndRefusesThirteen) {
    const Outcome twelve = readPdf(chain(12));
    ASSERT_EQ(twelve.status, 0) << twelve.err;
    // Each form paints just once, so the image at the bottom counts once however deep it lies.
    EXPECT_EQ(twelve.json()["pages"][0]["ops"], nlohmann::json({0, 1}));

    const Outcome thirteen = readPdf(chain(13));
    EXPECT_EQ(thirteen.status, 3);
    EXPECT_EQ(thirteen.err, notFollowed);
    // A refusal leaves no partial result on standard output.
    EXPECT_EQ(thirteen.out, "");
}

TEST(Scan, RefusesAFormThatPaintsItself) {
    // The form is itself object 6, so its own /Me leads back to it, and following the names
    // without a limit would never end.
    const Outcome outcome =
        readPdf(onePage("/Me Do", "<< /XObject << /Me 6 0 R >> >>",
                        {form("/Resources << /XObject << /Me 6 0 R >> >>", "/Me Do")}));
    EXPECT_EQ(outcome.status, 3);
    EXPECT_EQ(outcome.err, notFollowed);
    EXPECT_EQ(outcome.out, "");
}

TEST(Scan, CountsContentStreamsOverTheWholeDocument) {
    // Two pages, each its own stream and a form painted many times: 2 + 2 × paintings streams.
    const auto document = [](int paintings) {
        std::string content;
        for (int i = 0; i < paintings; ++i) {
            content += "/F Do\n";
        }
        // Two pages push the first added object to number 8, where one page would leave it at 6.
        const std::string resources = "<< /XObject << /F 8 0 R >> >>";
        PagesPdf pages({{content, resources}, {content, resources}});
        // The empty /Resources is needed: a form without that entry is not followed, so its
        // paintings would not add to the streams.
        pages.file().add(form("/Resources << >>", "0 Tr"));
        return pages.bytes();
    };
    // 2 + 2 × 9999 makes 20000 streams, which are still read; one more painting on each page makes
    // 20002, which are refused.
    const Outcome most = readPdf(document(9999));
    ASSERT_EQ(most.status, 0) << most.err;
    EXPECT_EQ(most.json()["pages"].size(), 2u);

    const Outcome over = readPdf(document(10000));
    EXPECT_EQ(over.status, 3);
    EXPECT_EQ(over.err, notFollowed);
    EXPECT_EQ(over.out, "");
}

}  // namespace
}  // namespace reader::testing
