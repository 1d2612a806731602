// A kill at any moment leaves no half-written file, key or state: each run below is killed at
// another moment, and whatever moment it was, what is left must be whole.
#include "harness.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace {

using nlohmann::json;
namespace fs = std::filesystem;

// Close together at first and wider later, to hit the short early steps as well as the long ones.
// The seal test takes them as milliseconds; the join and practice tests multiply by 300
// microseconds, so 1 becomes 0.3 ms and 600 becomes 180 ms.
const std::vector<int> moments = {0, 1, 2, 4, 7, 11, 16, 25, 40, 60, 90, 140, 220, 350, 600};

// Temporary files that a killed engine could have left where people see them.
std::vector<std::string> leftovers(const std::string& folder) {
    std::vector<std::string> found;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        // rfind with position 0 can match only at the start, so this is a prefix test on the
        // file's name and not on its folders.
        if (entry.path().filename().string().rfind(".tolvane-", 0) == 0) found.push_back(entry.path());
    }
    return found;
}

TEST(AtomicityTest, AKillDuringSealLeavesTheOriginalAndOnlyWholeSealedCopies) {
    Company company;
    Mac mac;
    company.join(mac);
    const std::string folder = mac.path("papers");
    fs::create_directories(folder);
    const std::string original = folder + "/big.bin";
    {
        // The inner block closes the stream before the first run. 96 blocks of 1 MiB make
        // 100,663,296 bytes, the 96u << 20 expected below, and give sealing enough work for a kill
        // to land in the middle.
        std::ofstream out(original, std::ios::binary);
        std::string block(1 << 20, 'b');
        for (int i = 0; i < 96; ++i) out.write(block.data(), static_cast<std::streamsize>(block.size()));
    }
    // The runs share one folder, so copies that were finished before a kill pile up and later runs
    // have to cope with them.
    for (int moment : moments) {
        Mac::Options options;
        options.killAfter = std::chrono::milliseconds(moment);
        mac.window({"seal", "--made-for", "A", "--made-by", "B", "--", original}, options);
    }
    EXPECT_TRUE(leftovers(folder).empty());
    EXPECT_EQ(fs::file_size(original), 96u << 20);
    for (const auto& entry : fs::directory_iterator(folder)) {
        // Whatever stands beside the original must be a finished copy. No number of copies is
        // expected, as it depends on how many runs outlived their moment.
        if (entry.path() == original) continue;
        EXPECT_EQ(mac.checkOne(entry.path())["status"], "VERIFIED") << entry.path();
    }
}

TEST(AtomicityTest, AKillDuringJoinLeavesTheMacNewOrWaitingAndTheFolderWhole) {
    Company company;
    const std::string line = company.setupLine("Marketing");
    for (int moment : moments) {
        // Each moment gets a new Mac, so a join always starts from nothing. The company is shared
        // by the runs, which is why its folder is examined only after the loop.
        Mac mac;
        Mac::Options options;
        options.killAfter = std::chrono::microseconds(moment * 300);
        mac.window({"join", "--line", line, "--department", "Marketing"}, options);
        // This run has no kill set, so it shows what a new engine makes of the state left behind.
        const auto after = mac.window({"state"});
        ASSERT_EQ(after.lines.size(), 1u);
        const std::string mode = after.last().value("mode", "");
        // Nobody approves the request in this test, so a join that got through can reach only
        // "waiting".
        EXPECT_TRUE(mode == "new" || mode == "waiting") << after.out;
        EXPECT_TRUE(leftovers(mac.root()).empty());
        for (const auto& entry : fs::recursive_directory_iterator(mac.engineFolder())) {
            if (entry.path().extension() == ".secret") {
                EXPECT_EQ(fs::file_size(entry), 64u);
            }
            if (entry.path().extension() == ".json") {
                EXPECT_FALSE(json::parse(mac.read(entry.path()), nullptr, false).is_discarded()) << entry.path();
            }
        }
    }
    for (const auto& entry : fs::recursive_directory_iterator(company.share())) {
        if (entry.is_regular_file()) {
            EXPECT_FALSE(json::parse(company.it().read(entry.path()), nullptr, false).is_discarded()) << entry.path();
        }
    }
    EXPECT_TRUE(leftovers(company.share()).empty());
}

TEST(AtomicityTest, AKillDuringPracticeLeavesNoPracticeOrAWholeOne) {
    for (int moment : moments) {
        Mac mac;
        Mac::Options options;
        options.killAfter = std::chrono::microseconds(moment * 300);
        mac.window({"practice"}, options);
        const json desk = mac.state();
        // Either answer is right, but it must agree with the disk: once practice is reported, its
        // examples must exist and the first must verify.
        if (desk["practice"] == true) {
            for (const auto& path : desk["examples"]) EXPECT_TRUE(fs::is_regular_file(path.get<std::string>()));
            EXPECT_EQ(mac.checkOne(desk["examples"][0])["status"], "VERIFIED");
        } else {
            EXPECT_EQ(desk["mode"], "new");
        }
        EXPECT_EQ(mac.window({"practice"}).last()["practice"], true) << "a new start still works";
    }
}

TEST(AtomicityTest, TemporaryFilesLeftDeepInTheStateFolderAreSweptOnceOld) {
    Company company;
    Mac mac;
    company.join(mac);
    const fs::path keys = fs::path(mac.engineFolder()) / "keys";
    fs::create_directories(keys);
    const fs::path old = keys / ".tolvane-0123.part";
    const fs::path fresh = keys / ".tolvane-4567.part";
    // Each stream closes at the end of its statement. That must happen before the time is set back
    // below, as a later write would make the old file new again.
    for (const fs::path& path : {old, fresh}) std::ofstream(path) << "x";
    fs::last_write_time(old, fs::file_time_type::clock::now() - std::chrono::hours(1));

    // Asking for the state is what sets off the sweep, so it has to come before the two looks at
    // the files.
    EXPECT_EQ(mac.state()["mode"], "ready");
    EXPECT_FALSE(fs::exists(old));
    EXPECT_TRUE(fs::exists(fresh)) << "it may belong to an engine running now";
}

}  // namespace
