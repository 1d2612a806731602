// The practice company, with the real reader: three copies of one lease that show checking at
// work, and ending it leaves the Mac as it was.
#include "harness.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

using nlohmann::json;
namespace fs = std::filesystem;

// Drives the practice company through the engine's window commands and compares the JSON they
// print with the engine's state. Practice is started, its example leases are checked, and it ends
// by stopping or by joining a real company. The state taken before practice is the measure:
// stopping must bring back exactly that. The cases between cover a damaged practice state and a
// joining that fails, where practice must be made again or stay usable.
TEST(PracticeTest, OpensReadyWithThreeLeasesThatCheckAsTheyShould) {
    Mac mac(Mac::Reader::real);
    const json desk = mac.window({"practice"}).last();
    EXPECT_EQ(desk["mode"], "ready");
    EXPECT_EQ(desk["practice"], true);
    EXPECT_EQ(desk["canSeal"], true);
    EXPECT_EQ(desk["canCheck"], true);
    EXPECT_EQ(desk["company"], "Practice Lettings");
    ASSERT_EQ(desk["examples"].size(), 3u);
    std::vector<std::string> examples = desk["examples"];
    for (const auto& path : examples) EXPECT_TRUE(fs::is_regular_file(path)) << path;
    // The answer to the command and a state asked for afterwards must agree in full, so practice
    // is stored and not just announced.
    EXPECT_EQ(mac.state(), desk);

    auto lines = mac.check(examples);
    // One line names the files, one follows for each of the three, and a summary closes. The files
    // keep the order they were given in, which is why the examples can be told apart by position.
    ASSERT_EQ(lines.size(), 5u);
    EXPECT_EQ(lines[0]["files"], json(examples));
    const json& sealed = lines[1];
    const json& changed = lines[2];
    const json& lost = lines[3];
    EXPECT_EQ(sealed["status"], "VERIFIED");
    // A comparison of contents comes only with the two answers below that are not VERIFIED.
    EXPECT_FALSE(sealed.contains("content"));

    EXPECT_EQ(changed["status"], "CHANGED");
    ASSERT_TRUE(changed.contains("content")) << changed.dump();
    EXPECT_EQ(changed["content"]["headline"], "One line reads differently");
    EXPECT_EQ(changed["content"]["where"],
              json({"Page 1, line 7: \u201cMonthly rent: 1,200\u201d now reads \u201cMonthly rent: 1,900\u201d"}));
    // value() falls back to an empty string, so a missing key fails here just like an empty
    // sentence.
    for (const char* key : {"explain", "limits"}) EXPECT_FALSE(changed["content"].value(key, "").empty());

    EXPECT_EQ(lost["status"], "NO_SEAL");
    ASSERT_TRUE(lost.contains("content")) << lost.dump();
    EXPECT_EQ(lost["content"]["headline"], "It shows the same pages as a sealed file");
    // This copy has no seal of its own, so the explanation has to name the sealed file whose pages
    // it shows.
    EXPECT_NE(lost["content"].value("explain", "").find("lease.sealed.pdf"), std::string::npos);
    EXPECT_EQ(lines[4]["summary"], "1 of 3 files is verified");
}

TEST(PracticeTest, StoppingReturnsToTheStateBeforeAndForgetsThePracticeCompany) {
    Mac mac(Mac::Reader::real);
    const json before = mac.state();
    const json desk = mac.window({"practice"}).last();
    const std::string mine = mac.write("mine.txt", "mine");
    // While practice is open, sealing uses the practice company, also for a file that is not one
    // of its examples.
    const std::string sealedInPractice = mac.sealOne(mine).value("out", "");
    EXPECT_EQ(mac.checkOne(sealedInPractice)["status"], "VERIFIED");
    EXPECT_EQ(mac.window({"practice"}).last()["examples"], desk["examples"]) << "a second start changes nothing";

    // The whole state is compared, so anything practice left behind in it would show.
    EXPECT_EQ(mac.window({"stop-practice"}).last(), before);
    for (const auto& path : desk["examples"]) EXPECT_FALSE(fs::exists(path.get<std::string>()));
    // The sealed file itself has not changed since it was VERIFIED; only the company that vouched
    // for it is gone.
    const json after = mac.checkOne(sealedInPractice);
    EXPECT_EQ(after["status"], "UNKNOWN_SEALER") << "the practice company is known no more";
    // Stopping when no practice is open changes nothing and still answers with the state.
    EXPECT_EQ(mac.window({"stop-practice"}).last(), before);
}

TEST(PracticeTest, APracticeWhoseStateCannotBeReadIsMadeAnew) {
    Mac mac;
    mac.window({"practice"});
    // Overwrites the stored state with text that is not JSON. Asking for the state must then
    // answer that no practice is open instead of failing, and starting again must not trip over
    // the damaged file.
    mac.write("data/tolvane/engine/practice/state.json", "{not json");
    EXPECT_EQ(mac.state()["practice"], false);
    const json desk = mac.window({"practice"}).last();
    EXPECT_EQ(desk["practice"], true) << desk.dump();
    EXPECT_EQ(desk["examples"].size(), 3u);
}

TEST(PracticeTest, AJoinedMacPractisesAndComesBackToItsCompany) {
    Company company;
    Mac mac(Mac::Reader::real);
    company.join(mac);
    // Taken after joining, so the comparison at the end covers the real company's details and not
    // just the mode.
    const json ready = mac.state();
    EXPECT_EQ(mac.window({"practice"}).last()["company"], "Practice Lettings");
    EXPECT_EQ(mac.window({"stop-practice"}).last(), ready);
}

TEST(PracticeTest, JoiningACompanyEndsThePractice) {
    Company company;
    Mac mac(Mac::Reader::real);
    mac.window({"practice"});
    const json desk =
        mac.window({"join", "--line", company.setupLine("Marketing"), "--department", "Marketing"}).last();
    // The real company takes the practice company's place at once, even though the Mac is still
    // waiting and not yet ready.
    EXPECT_EQ(desk["mode"], "waiting");
    EXPECT_EQ(desk["practice"], false);
}

TEST(PracticeTest, AJoiningThatFailsLeavesThePracticeOpen) {
    Company company;
    Mac mac(Mac::Reader::real);
    const std::vector<std::string> examples = mac.window({"practice"}).last()["examples"];
    // Without write permission no request can be created in this folder, while the rest of the
    // company folder can still be read.
    fs::permissions(company.share() + "/Tolvane/requests", fs::perms::owner_read | fs::perms::owner_exec);
    Mac::Options options;
    options.withoutOverride = true;
    const json refused = mac.window({"join", "--line", company.setupLine("Marketing"), "--department", "Marketing"},
                                    options).last();
    // Given back before the first expectation, so the folder is writable again however the checks
    // turn out.
    fs::permissions(company.share() + "/Tolvane/requests", fs::perms::owner_all);
    EXPECT_NE(refused.value("error", "").find("could not be left in the company folder"), std::string::npos)
        << refused.dump();
    const json desk = mac.state();
    EXPECT_EQ(desk["practice"], true);
    // The first example is the untouched sealed lease. That it still verifies shows that the
    // practice company is still known, not just that the state says so.
    EXPECT_EQ(mac.checkOne(examples[0])["status"], "VERIFIED");
}

}  // namespace
