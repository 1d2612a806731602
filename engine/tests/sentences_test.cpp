// The engine's sentences that take counts or names, word for word: people read them as they are.
#include "base/crypto.h"
#include "base/words.h"
#include "operations/checking.h"
#include "operations/comparison.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

namespace {

using nlohmann::json;

// The verb follows the number verified, not the total: 1 of 9 is, 2 of 9 are. One file and two
// files have wordings of their own, none and all are said in words, and thousands are grouped with
// a comma.
TEST(SentencesTest, TheSummarySaysHowManyFilesAreVerified) {
    const struct {
        std::size_t verified, all;
        const char* said;
    } cases[] = {
        {1, 1, "The file is verified"},
        {0, 1, "The file is not verified"},
        {2, 2, "Both files are verified"},
        {1, 2, "1 of 2 files is verified"},
        {0, 2, "Neither file is verified"},
        {1, 9, "1 of 9 files is verified"},
        {2, 9, "2 of 9 files are verified"},
        {0, 9, "None of the 9 files is verified"},
        {9, 9, "All 9 files are verified"},
        {1234, 5000, "1,234 of 5,000 files are verified"},
        {1, 10001, "1 of 10,001 files is verified"},
    };
    // The counts are printed on failure, since the rows have no names to tell them apart.
    for (const auto& c : cases) EXPECT_EQ(checking::summary(c.verified, c.all), c.said) << c.verified << " of " << c.all;
}

// Builds the description of one page, with defaults for whatever a case does not vary. The notes
// default to an empty list and not to null, so a page without notes still has a list to compare.
json page(const std::vector<std::string>& lines, const std::string& look = "plain", int images = 0,
          json notes = json::array()) {
    // Half a byte for each point of the small picture, all bits set. Every page gets this same
    // blank one, so pages made here can differ in look without their small pictures differing.
    const std::string blank(description::pageThumbWidth * description::pageThumbHeight / 2, '\xff');
    return {{"lines", lines}, {"look", look},     {"thumb", crypto::base64(blank)},
            {"hidden", 0},    {"images", images}, {"notes", notes}};
}

// Wraps pages into the description of a PDF whose title, author, subject and keywords are all
// empty, so no difference can come from them. Callers pass the pages as a brace list, which
// becomes a JSON array.
json pdf(json pages) {
    return {{"kind", "pdf"},
            {"info", {{"title", ""}, {"author", ""}, {"subject", ""}, {"keywords", ""}}},
            {"pages", std::move(pages)}};
}

// A note is a list of five strings, here with the kind and the target filled in. The JSON library
// turns a brace list into an object when each element is a pair that starts with a string; five
// elements keep a list of links a list.
json link(const std::string& target) { return json::array({"Link", target, "", "", ""}); }

TEST(SentencesTest, WhatChangedIsCountedInWords) {
    const json lease = pdf({page({"Lease", "Rent: 1,200"})});
    // Each kind of change comes once as one and once as two, since that is where the wording
    // turns: "Page 2 is new" but "Pages 2 to 3 are new". Each row changes one kind of thing only,
    // so the headline has no other to choose.
    const struct {
        const char* name;
        json now;
        std::string headline;
        std::vector<std::string> where;
    } cases[] = {
        {"one line", pdf({page({"Lease", "Rent: 1,900"})}), "One line reads differently",
         {"Page 1, line 2: \u201cRent: 1,200\u201d now reads \u201cRent: 1,900\u201d"}},
        {"two lines", pdf({page({"Leash", "Rent: 1,900"})}), "2 lines read differently",
         {"Page 1, line 1: \u201cLease\u201d now reads \u201cLeash\u201d",
          "Page 1, line 2: \u201cRent: 1,200\u201d now reads \u201cRent: 1,900\u201d"}},
        {"one page new", pdf({page({"Lease", "Rent: 1,200"}), page({})}), "The number of pages changed",
         {"Page 2 is new"}},
        {"two pages new", pdf({page({"Lease", "Rent: 1,200"}), page({}), page({})}), "The number of pages changed",
         {"Pages 2 to 3 are new"}},
        {"one picture", pdf({page({"Lease", "Rent: 1,200"}, "plain", 1)}), "What is drawn on the pages changed",
         {"Page 1 now paints 1 picture (it painted 0)"}},
        {"two pictures", pdf({page({"Lease", "Rent: 1,200"}, "plain", 2)}), "What is drawn on the pages changed",
         {"Page 1 now paints 2 pictures (it painted 0)"}},
        {"one link", pdf({page({"Lease", "Rent: 1,200"}, "plain", 0, {link("https://a.example")})}),
         "The notes or links changed", {"Page 1: 1 note or link was added"}},
        {"two links",
         pdf({page({"Lease", "Rent: 1,200"}, "plain", 0, {link("https://a.example"), link("https://b.example")})}),
         "The notes or links changed", {"Page 1: 2 notes or links were added"}},
    };
    for (const auto& c : cases) {
        // The order matters: what was sealed goes first, what the file is now second. Swapped, the
        // old and the new rent would trade places in the sentence.
        const json said = comparison::changed(lease, c.now);
        EXPECT_EQ(said["headline"], c.headline) << c.name;
        EXPECT_EQ(said["where"], json(c.where)) << c.name;
    }

    // The lines stay the same here and only the look differs from "plain", so the pages read the
    // same and the headline has to speak of how they look.
    const json twoPages = pdf({page({"A"}), page({"B"})});
    EXPECT_EQ(comparison::changed(twoPages, pdf({page({"A"}, "x"), page({"B"})}))["headline"], "A page looks different");
    EXPECT_EQ(comparison::changed(twoPages, pdf({page({"A"}, "x"), page({"B"}, "y")}))["headline"],
              "2 pages look different");
    // Nothing on the pages drawn whole changed, which says nothing of what is attached, or of a
    // page that a viewer now turns or trims.
    EXPECT_EQ(comparison::changed(lease, lease)["explain"],
              "Its bytes differ from the sealed file, but its pages, drawn whole, read and look the same as when they "
              "were sealed. It may have been saved again by another program, or changed where this comparison does "
              "not look, such as in what is attached to it or in how a viewer turns or trims its pages. It is still "
              "not the sealed file itself.");
    // The kinds are tried in both directions, because the sentence names the sealed kind first and
    // the present one second.
    const json picture = {{"kind", "picture"}, {"width", 2}, {"height", 2}, {"pixels", "p"}, {"thumb", ""}};
    EXPECT_EQ(comparison::changed(lease, picture)["explain"], "It was sealed as a PDF and is now read as a picture.");
    EXPECT_EQ(comparison::changed(picture, lease)["explain"], "It was sealed as a picture and is now read as a PDF.");
}

TEST(SentencesTest, ANameOrALineCannotTurnTheRestOfASentenceAround) {
    // U+202E makes the text after it display from right to left, so this name would show as
    // "Example Company" and could turn the words behind it too. It is replaced by one visible
    // mark, and the letters stay as they were.
    EXPECT_EQ(words::quoted("\u202eynapmoC elpmaxE"), "\u201c\ufffdynapmoC elpmaxE\u201d");
    // The same holds for the marks that open and close an isolated run, here inside a line of a
    // page. The escape takes exactly four digits, so the 1 after 2066 already belongs to 1,900.
    const json said = comparison::changed(pdf({page({"Rent: 1,200"})}), pdf({page({"Rent: \u20661,900\u2069"})}));
    EXPECT_EQ(said["where"], json({"Page 1, line 1: \u201cRent: 1,200\u201d now reads \u201cRent: \ufffd1,900\ufffd\u201d"}));
}

TEST(SentencesTest, ACopyThatShowsWhatWasSealedIsNotSaidToHaveLostItsSeal) {
    ::setenv("TZ", "UTC", 1);
    ::tzset();
    // The zone was set to UTC just above, so this instant reads as 10:05 wherever the test runs.
    const registry::Entry entry{"lease.pdf", "Example Company", "Lettings", "2025-03-14T10:05:00Z", "A lease"};
    EXPECT_EQ(comparison::same(entry, pdf({page({"Lease"})}))["explain"],
              "Its pages read and look the same as those of \u201clease.pdf\u201d, which Lettings at Example Company "
              "sealed on 14 March 2025 at 10:05. It carries no seal of its own, so nothing proves where this copy "
              "came from.");
    // The kind alone is enough of a description here: it decides between "Its pages read and look"
    // and "Its picture looks", and the rest comes from the entry.
    EXPECT_EQ(comparison::same(entry, {{"kind", "picture"}})["explain"],
              "Its picture looks the same as that of \u201clease.pdf\u201d, which Lettings at Example Company sealed on "
              "14 March 2025 at 10:05. It carries no seal of its own, so nothing proves where this copy came from.");
}

}  // namespace
