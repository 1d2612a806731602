// Files that someone placed in the company folder or the state folder to stall or exhaust the
// engine: a FIFO, a link to a device, a huge file. Each is refused at once and read as nothing.
#include "harness.h"

#include "base/crypto.h"
#include "formats/signedtext.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sys/stat.h>

namespace {

using nlohmann::json;
namespace fs = std::filesystem;

// Far beyond any real run; a command still running then is stalled.
const Mac::Options stallCatcher = [] {
    // A run that reaches 60 seconds gets SIGKILL and comes back with killed set, so a stall shows
    // as a failed expectation and not as a test that hangs.
    Mac::Options options;
    options.killAfter = std::chrono::seconds(60);
    return options;
}();

// Each trap catches a plain read in its own way: opening a FIFO blocks until a writer comes,
// /dev/zero gives bytes without end, and the huge file is a regular file of valid JSON that stands
// out by its size alone.
enum class Trap { fifo, linkToZero, huge };

// Puts the trap in place of whatever was at the path, making parent folders as needed. A failed
// ASSERT in here leaves this function, not the test that called it.
void lay(Trap trap, const std::string& path) {
    fs::create_directories(fs::path(path).parent_path());
    // The old entry has to go first, because mkfifo and create_symlink fail on a name that exists.
    // If nothing is there, remove just returns false.
    fs::remove(path);
    switch (trap) {
        case Trap::fifo:
            ASSERT_EQ(::mkfifo(path.c_str(), 0644), 0);
            break;
        case Trap::linkToZero:
            fs::create_symlink("/dev/zero", path);
            break;
        case Trap::huge: {
            std::ofstream out(path, std::ios::binary);
            // 1 << 20 is 1,048,576 bytes, so 40 rounds write 41,943,040 spaces. The braces after
            // them make the whole an empty JSON object to a reader that takes it all in.
            const std::string spaces(1 << 20, ' ');
            for (int i = 0; i < 40; ++i) out << spaces;
            out << "{}";
            break;
        }
    }
}

std::string nameOf(Trap trap) {
    switch (trap) {
        case Trap::fifo: return "a FIFO";
        case Trap::linkToZero: return "a link to /dev/zero";
        case Trap::huge: return "a 40 MB file";
    }
    return "";
}

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of Trap.
void PrintTo(Trap trap, std::ostream* out) { *out << nameOf(trap); }

// Gives each test and trap a fresh company and one approved Mac that has already sealed a copy, so
// whatever fails afterwards comes from the trap the test lays.
class HostileFilesTest : public ::testing::TestWithParam<Trap> {
protected:
    void SetUp() override {
        company_.join(mac_);
        // One Mac has joined, so there is one approval, and its file name without .json is the key
        // as the share folder spells it. The tests build the names of withdrawals and requests
        // from it.
        for (const auto& entry : fs::directory_iterator(company_.share() + "/Tolvane/approvals")) {
            key_ = entry.path().stem().string();
        }
        const std::string original = mac_.write("letter.txt", "Dear Ana.\n");
        // A refused seal has no "out", which leaves the path empty. The ASSERT below then keeps
        // the test body from running at all.
        sealed_ = mac_.sealOne(original).value("out", "");
        ASSERT_FALSE(sealed_.empty());
    }

    // Every command that reads the company folder or the state folder, run once; none may stall.
    std::vector<Mac::Run> everyCommand() const {
        // The order matters, since tests pick the runs by index: 0 is state, 1 is check, 2 is seal
        // and 3 is the admin's list of requests.
        std::vector<Mac::Run> runs;
        runs.push_back(mac_.window({"state"}, stallCatcher));
        runs.push_back(mac_.window({"check", "--", sealed_}, stallCatcher));
        runs.push_back(mac_.window({"seal", "--made-for", "A", "--made-by", "B", "--", mac_.write("b.txt", "b")},
                                   stallCatcher));
        runs.push_back(company_.it().admin({"requests", "--share", company_.share()}, stallCatcher));
        for (const Mac::Run& run : runs) EXPECT_FALSE(run.killed) << nameOf(GetParam()) << " stalled the engine";
        return runs;
    }

    Company company_;
    Mac mac_;
    std::string key_;
    std::string sealed_;
};

// The trap has the exact name a real withdrawal of this Mac's key would have, so a mere look at
// whether the name exists would stop the Mac from sealing.
TEST_P(HostileFilesTest, AWithdrawalThatIsNotAFileStallsNothingAndWithdrawsNothing) {
    lay(GetParam(), company_.share() + "/Tolvane/withdrawn/" + key_ + ".json");
    const auto runs = everyCommand();
    EXPECT_EQ(runs[0].last()["mode"], "ready") << runs[0].out;
    // One checked file answers in three lines, with the verdict in the middle one. ASSERT stops
    // here if there are fewer, before lines[1] is read.
    ASSERT_EQ(runs[1].lines.size(), 3u) << runs[1].out;
    EXPECT_EQ(runs[1].lines[1]["status"], "VERIFIED");
    EXPECT_EQ(runs[2].last()["ok"], true) << runs[2].out;
}

// A trapped request is passed over and the list still succeeds. A trapped company file counts as
// no company for the admin, while a Mac that has joined stays ready without it.
TEST_P(HostileFilesTest, ARequestOrACompanyFileThatIsNotAFileStallsNothing) {
    lay(GetParam(), company_.share() + "/Tolvane/requests/" + key_ + ".json");
    const auto runs = everyCommand();
    EXPECT_EQ(runs[3].status, 0) << runs[3].err;
    EXPECT_EQ(runs[3].out, "No computer is waiting to join.\n");

    lay(GetParam(), company_.share() + "/Tolvane/company.json");
    const auto later = everyCommand();
    EXPECT_EQ(later[0].last()["mode"], "ready") << later[0].out;
    EXPECT_EQ(later[3].err, "corvellseal: There is no company in " + company_.share() +
                                ". Make one with admin new-company.\n");
}

// Needs a second Mac that is still waiting, because the fixture's own Mac is approved already.
TEST_P(HostileFilesTest, AnApprovalThatIsNotAFileLeavesTheMacWaiting) {
    Mac other;
    const json waiting =
        other.window({"join", "--line", company_.setupLine("Marketing"), "--department", "Marketing"}).last();
    const std::string key = waiting.value("key", "");
    std::string compact;
    // The key is shown in groups with spaces between them, but files in the share folder are named
    // without the spaces.
    for (char c : key) {
        if (c != ' ') compact += c;
    }
    lay(GetParam(), company_.share() + "/Tolvane/approvals/" + compact + ".json");
    const Mac::Run state = other.window({"state"}, stallCatcher);
    EXPECT_FALSE(state.killed);
    EXPECT_EQ(state.last()["mode"], "waiting") << state.out;
}

// The two losses differ: without a readable key the Mac falls back to checking, but without
// readable settings the engine can only answer with an error.
TEST_P(HostileFilesTest, AStateFileOrKeyThatIsNotAFileIsRefusedAtOnce) {
    for (const auto& entry : fs::directory_iterator(mac_.engineFolder() + "/keys")) lay(GetParam(), entry.path());
    const Mac::Run withoutKey = mac_.window({"state"}, stallCatcher);
    EXPECT_FALSE(withoutKey.killed);
    EXPECT_EQ(withoutKey.last()["mode"], "check") << withoutKey.out;

    lay(GetParam(), mac_.engineFolder() + "/state.json");
    const Mac::Run state = mac_.window({"state"}, stallCatcher);
    EXPECT_FALSE(state.killed);
    EXPECT_EQ(state.last()["error"], "The settings of Tolvane on this computer cannot be read. Ask your IT "
                                     "department to set it up again, or remove " +
                                         mac_.engineFolder() + "/state.json.");
}

// An approval file that is already there must not pass for the company's own, whether it is junk,
// signed by somebody else or no regular file. The same sentence is expected for all three.
TEST(ForgedShareFilesTest, AnApprovalTheCompanyDidNotMakeIsRefusedWithASentence) {
    Company company;
    Company other("Other Company");
    Mac mac, stranger;
    other.join(stranger);
    std::string theirs;
    for (const auto& entry : fs::directory_iterator(other.share() + "/Tolvane/approvals")) theirs = entry.path();
    const json waiting = mac.window({"join", "--line", company.setupLine("Marketing"), "--department", "Marketing"}).last();
    std::string key;
    for (char c : waiting.value("key", "")) {
        if (c != ' ') key += c;
    }
    // With the request gone, the planted approval is what the share folder still holds under this
    // key.
    fs::remove(company.share() + "/Tolvane/requests/" + key + ".json");
    const std::string approval = company.share() + "/Tolvane/approvals/" + key + ".json";
    const std::string refusal = "corvellseal: The approval of that key in " + company.share() +
                                " was not made by Example Company, so it approves nothing. Remove it, and have that "
                                "computer join again.\n";

    // The order counts. The copy may overwrite the junk, and the FIFO comes last because opening
    // one to write blocks until somebody reads it.
    const std::vector<std::pair<std::string, std::function<void()>>> forgeries = {
        {"junk", [&] { std::ofstream(approval) << "approved"; }},
        {"another company's approval", [&] { fs::copy_file(theirs, approval, fs::copy_options::overwrite_existing); }},
        {"a FIFO", [&] { lay(Trap::fifo, approval); }},
    };
    for (const auto& [what, forge] : forgeries) {
        forge();
        const Mac::Run run = company.it().admin({"approve", "--share", company.share(), "--key", key}, stallCatcher);
        EXPECT_EQ(run.status, 1) << what;
        EXPECT_EQ(run.err, refusal) << what;
    }
}

// The requests carry valid signatures by their own keys, so they get listed. What is tested is how
// their words are printed.
TEST(ForgedShareFilesTest, TheWordsOfARequestCannotMakeALineOfTheirOwnOrPassForOthers) {
    Company company;
    crypto::start();
    const auto request = [&](const std::string& department, const std::string& computer, const std::string& time) {
        const crypto::KeyPair keys = crypto::makeKeys();
        const json body = {{"v", 1},     {"department", department},   {"key", crypto::base64(keys.pub)},
                           {"computer", computer}, {"user", "ana"}, {"time", time}};
        // The temporary stream closes at the end of the statement, so the whole request is on disk
        // before the admin command runs.
        std::ofstream(company.share() + "/Tolvane/requests/" + crypto::compact(keys.pub) + ".json")
            << Signed::make(contexts::request, body, keys.secret).toJson().dump();
        return crypto::readable(keys.pub);
    };
    // Printed as it is, the newline would start a second line that looks like another key asking
    // for Marketing, and the escape sequence would clear the terminal. Both are expected spelled
    // out, as \n and \x1b.
    const std::string lines = request("Sales\nAAAA BBBB CCCC DDDD EEEE FFFF  Marketing", "pc\x1b[2J", "2025-03-14T10:05:00Z");
    // Turned around by a mark of direction, "gnitekram" shows as "marketing"; the C1 control
    // starts a terminal's command where it is taken for one.
    const std::string turned = request("\u202egnitekram", "pc\u009b2J\u200b", "2025-03-14T10:06:00Z");
    // The keys are random, so file names cannot fix the order of the two lines. The expected list
    // has the request of 10:05 before that of 10:06.
    const Mac::Run listed = company.it().admin({"requests", "--share", company.share()});
    EXPECT_EQ(listed.out, lines + "  Sales\\nAAAA BBBB CCCC DDDD EEEE FFFF  Marketing  pc\\x1b[2J  ana  2025-03-14T10:05:00Z\n" +
                              turned + "  \\u202egnitekram  pc\\u009b2J\\u200b  ana  2025-03-14T10:06:00Z\n");
}

// The name is edited before the Mac joins, yet both the state and the verdict on a sealed copy
// keep the name the company was made with.
TEST(ForgedShareFilesTest, TheCompanysNameInTheShareFolderIsNotWhatItsApprovalsSay) {
    Company company;
    const std::string file = company.share() + "/Tolvane/company.json";
    json named = json::parse(company.it().read(file));
    named["name"] = "Example Company Legal";
    std::ofstream(file) << named.dump();
    Mac mac;
    company.join(mac);
    EXPECT_EQ(mac.state()["company"], "Example Company");
    const std::string copy = mac.sealOne(mac.write("memo.txt", "Memo.\n")).value("out", "");
    EXPECT_EQ(mac.checkOne(copy)["reason"], "It is exactly as Marketing at Example Company sealed it.");
}

// Approving must fail when the approvals folder is a link, or the admin's rights would write
// wherever the link points.
TEST(ForgedShareFilesTest, ALinkInTheShareFolderDoesNotTakeTheITSidesWritesElsewhere) {
    Company company;
    Mac mac;
    const json waiting = mac.window({"join", "--line", company.setupLine("Marketing"), "--department", "Marketing"}).last();
    const std::string elsewhere = company.it().path("elsewhere");
    fs::create_directories(elsewhere);
    // The real folder has to be removed first, because a link cannot be made under a name that
    // exists.
    fs::remove_all(company.share() + "/Tolvane/approvals");
    fs::create_directory_symlink(elsewhere, company.share() + "/Tolvane/approvals");
    const Mac::Run approved = company.approve(waiting.value("key", ""));
    EXPECT_EQ(approved.status, 1);
    EXPECT_TRUE(fs::is_empty(elsewhere));
    EXPECT_EQ(mac.state()["mode"], "waiting");
}

// The names are spelled out here because GoogleTest takes only letters, digits and underscores in
// them, which rules out the phrases of nameOf.
INSTANTIATE_TEST_SUITE_P(Traps, HostileFilesTest, ::testing::Values(Trap::fifo, Trap::linkToZero, Trap::huge),
                         [](const auto& info) {
                             switch (info.param) {
                                 case Trap::fifo: return std::string("Fifo");
                                 case Trap::linkToZero: return std::string("LinkToZero");
                                 case Trap::huge: return std::string("Huge");
                             }
                             return std::string();
                         });

}  // namespace
