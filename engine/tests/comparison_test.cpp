// What a check says about the content of a changed PDF or picture, against the reader's own
// output formats (from a stand-in reader that writes exactly what each case needs).
#include "harness.h"

#include "base/cores.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <sstream>

namespace {

using nlohmann::json;

// Each test gets its own joined Mac. The usual path is sealed(), then resealedAs() to put the old
// seal behind other bytes, then checked() for the engine's answer on the result.
class ComparisonTest : public ::testing::Test {
protected:
    void SetUp() override { company_.join(mac_); }

    // Seals `original`; gives the sealed copy's bytes.
    std::string sealed(const std::string& original, json* record = nullptr) {
        // The running number gives each original a file of its own, so a test can seal several
        // without one overwriting another.
        const json made = mac_.sealOne(mac_.write("originals/" + std::to_string(count_++), original));
        // EXPECT and not ASSERT, because ASSERT can only be used in functions that return nothing.
        // A failed seal is therefore reported here and the function still goes on.
        EXPECT_EQ(made["ok"], true) << made.dump();
        if (record) *record = made;
        return mac_.read(made.value("out", ""));
    }

    // The same seal after other bytes, as someone who changed the file would leave it.
    static std::string resealedAs(const std::string& sealedBytes, const std::string& other) {
        // The last marker is taken, so the same text inside the document would not cut the seal
        // short. The line break before the marker moves along with it. The bytes must hold a seal:
        // without the marker substr gets npos and throws.
        return other + sealedBytes.substr(sealedBytes.rfind("\n%TOLVANE-SEAL 2\n"));
    }

    // The name carries no extension, so a test cannot pass because the name gave the kind of file
    // away.
    json checked(const std::string& bytes) { return mac_.checkOne(mac_.write("checked/" + std::to_string(count_++), bytes)); }

    Company company_;
    Mac mac_;
    // Shared by sealed() and checked(), so it rises with both kinds of file.
    int count_ = 0;
};

// One seal serves the whole table; only the bytes in front of it differ from case to case.
TEST_F(ComparisonTest, NamesWhatChangedOnThePages) {
    const std::vector<std::string> lease = {"Residential lease", "Monthly rent: 1,200", "Deposit: 1,800"};
    const std::string seal = sealed(fakePdf(lease, "%FAKE note Link|https://good.example|||\n"));
    // Removing the rent line and adding one about pets shows how lines are numbered: the lost line
    // is counted on the sealed page (2), the new one on the page as it is now (3), and together
    // they make "2 lines". Extra spaces between or before words count as no change.
    const struct {
        std::string name;
        std::string now;
        std::string headline;
        // The complete list in its order. An empty one means that the answer must still hold an
        // empty list.
        std::vector<std::string> where;
    } cases[] = {
        {"a line changed", fakePdf({lease[0], "Monthly rent: 1,900", lease[2]}, "%FAKE note Link|https://good.example|||\n"),
         "One line reads differently",
         {"Page 1, line 2: \u201cMonthly rent: 1,200\u201d now reads \u201cMonthly rent: 1,900\u201d"}},
        {"a line gone and one new", fakePdf({lease[0], lease[2], "Pets allowed"}, "%FAKE note Link|https://good.example|||\n"),
         "2 lines read differently",
         {"Page 1, line 2 is gone: \u201cMonthly rent: 1,200\u201d", "Page 1, line 3 is new: \u201cPets allowed\u201d"}},
        {"words spaced differently", fakePdf({"Residential   lease", " Monthly rent:  1,200", lease[2]},
                                             "%FAKE note Link|https://good.example|||\n"),
         "No change was found on the pages",
         {}},
        {"a page added", fakePdf(lease, "%FAKE note Link|https://good.example|||\n%FAKE page\n%FAKE line Annex\n"),
         "The number of pages changed",
         {"Page 2 is new"}},
        {"the look changed", fakePdf(lease, "%FAKE note Link|https://good.example|||\n%FAKE mark 80 4\n"),
         "A page looks different",
         {"Page 1 looks different at the top right, though its words are the same"}},
        {"a link leads elsewhere", fakePdf(lease, "%FAKE note Link|https://evil.example|||\n"),
         "The notes or links changed",
         {"Page 1: a link now leads to \u201chttps://evil.example\u201d (it led to \u201chttps://good.example\u201d)"}},
        {"hidden text", fakePdf(lease, "%FAKE note Link|https://good.example|||\n%FAKE ops 1 0\n"),
         "What is drawn on the pages changed",
         {"Page 1 now has text drawn so that it cannot be seen"}},
        {"only the bytes", fakePdf(lease, "%FAKE note Link|https://good.example|||\n% saved by another program\n"),
         "No change was found on the pages",
         {}},
    };
    for (const auto& c : cases) {
        const json answer = checked(resealedAs(seal, c.now));
        // Stops the table at the first wrong status, since the content looked at below belongs to
        // a changed file.
        ASSERT_EQ(answer["status"], "CHANGED") << c.name;
        const json& content = answer["content"];
        EXPECT_EQ(content["headline"], c.headline) << c.name << ": " << content.dump();
        EXPECT_EQ(content["where"], json(c.where)) << c.name;
        // The wording of these two is left free; they only have to be there and say something.
        for (const char* key : {"explain", "limits"}) EXPECT_FALSE(content.value(key, "").empty()) << c.name;
    }
}

// Thirty lines are changed, each in its own way, so that the list of places has to be cut.
TEST_F(ComparisonTest, ManyDifferencesAreCappedWithACountOfTheRest) {
    std::vector<std::string> before, after;
    for (int i = 0; i < 30; ++i) {
        before.push_back("Clause " + std::to_string(i));
        after.push_back("Clause " + std::to_string(i) + " amended");
    }
    const json answer = checked(resealedAs(sealed(fakePdf(before)), fakePdf(after)));
    const json& where = answer["content"]["where"];
    // Eleven places are told and the twelfth entry counts the others: 11 + 19 = 30. The headline
    // is not cut and still gives the full 30.
    ASSERT_EQ(where.size(), 12u);
    EXPECT_EQ(where.back(), "and 19 more differences");
    EXPECT_EQ(answer["content"]["headline"], "30 lines read differently");
}

TEST_F(ComparisonTest, TheReadersRefusalIsPassedOnAsTheReasonNoComparisonWasMade) {
    const std::string seal = sealed(fakePdf({"Invoice 42"}));
    // The page text is the same as the sealed one, so the answer can only come from the status
    // line. The words behind its number must arrive in "explain" unaltered.
    const json declined = checked(resealedAs(seal, fakePdf({"Invoice 42"}, "%FAKE status 3 The PDF is locked with a password.\n")));
    EXPECT_EQ(declined["content"]["headline"], "What changed could not be compared");
    EXPECT_EQ(declined["content"]["explain"], "The PDF is locked with a password.");
    // These bytes hold no status line, so the sentence expected here is not one that the test
    // handed in through the file.
    const json unreadable = checked(resealedAs(seal, "no longer a PDF at all\n"));
    EXPECT_EQ(unreadable["content"]["explain"],
              "It can no longer be read as a PDF, so what it shows was not compared with what was sealed.");
}

TEST_F(ComparisonTest, PicturesAreComparedByTheirPixels) {
    // A black rectangle in the top left corner of a 90 by 60 picture; the cases below repeat it
    // and add to it or scale it.
    const std::string picture = "GIF89a\n%FAKE size 90 60\n%FAKE rect 0 0 30 20 0 0 0\n";
    const std::string seal = sealed(picture);
    // The red rectangle starts at 70, 45 and measures 20 by 15, so it ends at 90, 60, exactly in
    // the bottom right corner. The single pixel at 88, 0 is too small to be given a place. The
    // last picture is the sealed one at half scale, rectangle included, and is still reported for
    // its size.
    const struct {
        std::string now;
        std::string headline;
        std::vector<std::string> where;
    } cases[] = {
        {picture + "% metadata edited\n", "The picture looks the same", {}},
        {"GIF89a\n%FAKE size 90 60\n%FAKE rect 0 0 30 20 0 0 0\n%FAKE rect 70 45 20 15 255 0 0\n",
         "Part of the picture changed",
         {"It looks different at the bottom right"}},
        {"GIF89a\n%FAKE size 90 60\n%FAKE rect 0 0 30 20 0 0 0\n%FAKE rect 88 0 1 1 250 250 250\n",
         "The picture changed in small details",
         {}},
        {"GIF89a\n%FAKE size 45 30\n%FAKE rect 0 0 15 10 0 0 0\n",
         "The picture's size changed",
         {"The picture is now 45 \u00d7 30 pixels (it was 90 \u00d7 60 pixels)"}},
    };
    for (const auto& c : cases) {
        const json answer = checked(resealedAs(seal, c.now));
        ASSERT_EQ(answer["status"], "CHANGED");
        EXPECT_EQ(answer["content"]["headline"], c.headline) << answer["content"].dump();
        EXPECT_EQ(answer["content"]["where"], json(c.where));
    }
}

// Recognition has to work from what the pages show, since the copy has neither a seal nor the
// sealed bytes.
TEST_F(ComparisonTest, AnUnsealedCopyShowingTheSamePagesIsRecognised) {
    const std::string original = fakePdf({"Offer", "Price: 500"});
    json record;
    // The sealed bytes are not needed here. What counts is that this Mac has sealed the file, and
    // the record that tells the sealed copy's name.
    sealed(original, &record);
    // The added line changes the bytes but not the pages, so comparing bytes alone would not find
    // the match.
    const json copy = checked(original + "% saved again, seal lost\n");
    EXPECT_EQ(copy["status"], "NO_SEAL");
    ASSERT_TRUE(copy.contains("content"));
    EXPECT_EQ(copy["content"]["headline"], "It shows the same pages as a sealed file");
    // The explanation has to name the sealed file, so that the user can go and find it.
    EXPECT_NE(copy["content"].value("explain", "").find(record.value("outName", "")), std::string::npos);
    // One digit less than the sealed price. Near matches must give no content at all, not a weaker
    // hint.
    const json other = checked(fakePdf({"Offer", "Price: 50"}));
    EXPECT_EQ(other["status"], "NO_SEAL");
    EXPECT_FALSE(other.contains("content"));
}

TEST_F(ComparisonTest, AFolderOfUnsealedFilesIsReadOnceEachSeveralAtATimeAndAnsweredInOrder) {
    const std::string original = fakePdf({"Offer", "Price: 500"});
    const std::string sealedCopy = sealed(original);
    const std::string log = mac_.path("started.log");
    const std::string gathering = mac_.path("gathering");
    std::filesystem::create_directories(gathering);
    // The first few readers go on only once all of them run at once, which two turns never allow.
    const unsigned together = std::min(cores(), 4u);
    constexpr int count = 24;
    for (int i = 0; i < count; ++i) {
        std::string extra = "%FAKE started " + log + "\n";
        // Only the first files carry the gather line; the others are read without waiting for
        // anyone.
        if (i < static_cast<int>(together)) extra += "%FAKE gather " + gathering + " " + std::to_string(together) + "\n";
        // Even files show the sealed pages and must be recognised; odd ones have a page of their
        // own and must not be.
        const std::string bytes = i % 2 == 0 ? original + extra : fakePdf({"Other " + std::to_string(i)}, extra);
        // The leading zero keeps the order of names equal to the order of numbers and the number
        // always two digits long, which the parsing below relies on.
        mac_.write("many/f" + std::string(i < 10 ? "0" : "") + std::to_string(i) + ".pdf", bytes);
    }
    // A sealed file in the middle of the row. It has no line that writes to the log, so it does
    // not appear among the counted reads.
    mac_.write("many/f12.sealed.pdf", sealedCopy);

    const auto lines = mac_.check({mac_.path("many")});
    // One line with the list, 25 answers and one closing line make 27.
    ASSERT_EQ(lines.size(), count + 3u);
    const json& files = lines[0]["files"];
    ASSERT_EQ(files.size(), count + 1u);
    for (std::size_t i = 1; i <= files.size(); ++i) {
        const json& answer = lines[i];
        const std::string name = files[i - 1];
        EXPECT_EQ(answer["file"], name);
        // Must be handled before the number is parsed: the two characters taken from this name
        // would be "ed", on which stoi throws.
        if (name.ends_with(".sealed.pdf")) {
            EXPECT_TRUE(sound(answer)) << answer.dump();
            continue;
        }
        // The last six characters of "f07.pdf" are "07.pdf", and the first two of them give 7.
        const int number = std::stoi(name.substr(name.size() - 6, 2));
        EXPECT_EQ(answer["status"], "NO_SEAL") << name;
        EXPECT_EQ(answer.contains("content"), number % 2 == 0) << answer.dump();
    }

    std::map<std::string, int> reads;
    std::istringstream started(mac_.read(log));
    for (std::string path; std::getline(started, path);) ++reads[path];
    // 24 different paths, each once: a file skipped fails here, and one read twice fails in the
    // loop below.
    ASSERT_EQ(reads.size(), std::size_t(count));
    for (const auto& [path, times] : reads) EXPECT_EQ(times, 1) << path;
}

}  // namespace
