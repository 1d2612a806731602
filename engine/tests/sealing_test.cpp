// Sealing: a sealed copy beside each original, never in the place of another file, one record a
// file, and a sentence for each file that could not be sealed while the others still are.
#include "harness.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <sstream>
#include <sys/stat.h>

namespace {

using nlohmann::json;
namespace fs = std::filesystem;

// Each test gets a fresh company and a fresh machine joined to it, since the framework builds the
// fixture anew for every case. Nothing sealed or remembered in one test can therefore change the
// names or records that another expects.
class SealingTest : public ::testing::Test {
protected:
    void SetUp() override { company_.join(mac_); }

    Company company_;
    Mac mac_;
};

TEST_F(SealingTest, TheSealedCopyIsTheOriginalFollowedByItsSeal) {
    const std::string original = mac_.write("docs/lease.txt", "Monthly rent: 1,200\n");
    // The whole record is compared, so a key added to or dropped from the engine's answer fails
    // here, not only a wrong value.
    const json record = mac_.sealOne(original);
    EXPECT_EQ(record, json({{"file", original},
                            {"name", "lease.txt"},
                            {"ok", true},
                            {"out", mac_.path("docs/lease.sealed.txt")},
                            {"outName", "lease.sealed.txt"}}));
    EXPECT_EQ(mac_.read(original), "Monthly rent: 1,200\n") << "the original is untouched";
    const std::string copy = mac_.read(record["out"]);
    // A search that may start only at position 0 is a prefix test. The original's 20 bytes come
    // first, then an empty line, then the marker line, so the text stays readable in front of its
    // seal.
    EXPECT_EQ(copy.rfind("Monthly rent: 1,200\n\n%TOLVANE-SEAL 2\n", 0), 0u);
    // The copy takes over the original's permissions, so sealing a private file does not open it
    // to more readers.
    EXPECT_EQ(fs::status(record.value("out", "")).permissions(), fs::status(original).permissions());
}

TEST_F(SealingTest, NeverOverwritesAFileThatIsThereAlready) {
    const std::string original = mac_.write("lease.pdf", "%PDF-1.4\nnot really\n");
    // The first two names the engine would choose are taken, so the copy has to move on to number
    // 3. Sealing again finds that one taken as well and gets number 4.
    mac_.write("lease.sealed.pdf", "someone else's file");
    mac_.write("lease.sealed 2.pdf", "and another");
    const json first = mac_.sealOne(original);
    EXPECT_EQ(first["outName"], "lease.sealed 3.pdf");
    const json second = mac_.sealOne(original);
    EXPECT_EQ(second["outName"], "lease.sealed 4.pdf");
    EXPECT_EQ(mac_.read(mac_.path("lease.sealed.pdf")), "someone else's file");
    EXPECT_EQ(mac_.read(mac_.path("lease.sealed 2.pdf")), "and another");
    // A numbered name has no bearing on the seal: the second copy still verifies under it.
    EXPECT_EQ(mac_.checkOne(second["out"])["status"], "VERIFIED");
}

TEST_F(SealingTest, EachFileThatCannotBeSealedGetsItsSentenceAndTheOthersAreSealed) {
    const std::string good = mac_.write("a/good.txt", "fine");
    const std::string locked = mac_.write("a/locked.txt", "secret");
    ::chmod(locked.c_str(), 0);
    const std::string folder = mac_.path("a/folder");
    fs::create_directories(folder);
    // The folder is closed to writing only after kept.txt is in it; the other way round an
    // ordinary user could not set the case up.
    const std::string readOnlyFolder = mac_.path("ro");
    const std::string inReadOnly = mac_.write("ro/kept.txt", "kept");
    ::chmod(readOnlyFolder.c_str(), 0555);
    // The path of the copy, not of the original, goes into the run below, which makes it a file
    // that carries a seal already. If this first sealing failed, the path would be empty and the
    // sixth answer would differ.
    const std::string sealedAlready = mac_.sealOne(mac_.write("a/twice.txt", "twice")).value("out", "");
    const std::string also = mac_.write("a/also good.txt", "fine too");

    Mac::Options options;
    // A process with root's usual override ignores permission bits, so the two cases made with
    // chmod would be sealed after all when the tests run as root.
    options.withoutOverride = true;
    // The good files stand first and last, with the five failures between them, so a run that
    // stopped at a failure would miss the last one. What follows the bare -- is taken as files.
    auto run = mac_.window({"seal", "--made-for", "Ana", "--made-by", "Ben", "--", good, locked, folder,
                            mac_.path("a/gone.txt"), inReadOnly, sealedAlready, also},
                           options);
    // This has to stop the test when it fails, because the loop below reads one line for each
    // expected row by its index.
    ASSERT_EQ(run.lines.size(), 7u) << run.out;
    // One row for each path, in the order the paths were given: whether it was sealed, and the
    // exact sentence if it was not.
    const std::vector<std::pair<bool, std::string>> expected = {
        {true, ""},
        {false, "Tolvane may not read this file, so it was not sealed."},
        {false, "This is a folder. Seal the files in it one by one."},
        {false, "This file is not there any more, so it was not sealed."},
        {false, "The sealed copy cannot be saved in this folder, because Tolvane may not write there."},
        {false, "This file already carries a seal. Send it as it is, or seal the original instead."},
        {true, ""},
    };
    for (std::size_t i = 0; i < expected.size(); ++i) {
        const json& record = run.lines[i];
        EXPECT_EQ(record["ok"], expected[i].first) << record.dump();
        // A record without an error reads as an empty string here, which is what the rows for
        // sealed files hold.
        EXPECT_EQ(record.value("error", ""), expected[i].second);
        EXPECT_TRUE(record["file"].is_string() && record["name"].is_string());
        if (expected[i].first) {
            EXPECT_TRUE(fs::exists(record.value("out", "")));
        }
    }
    // A default-made iterator is the end, so this says that the folder is not empty. The count of
    // 1 below then leaves room for kept.txt alone, with no copy and no temporary file.
    EXPECT_EQ(fs::directory_iterator(readOnlyFolder) == fs::directory_iterator(), false);
    EXPECT_EQ(std::distance(fs::directory_iterator(readOnlyFolder), fs::directory_iterator()), 1)
        << "nothing was left in the read-only folder";
}

TEST_F(SealingTest, ADiscWithNoRoomLeftRefusesThatFileAndLeavesNothingBehind) {
    // A small disc of its own, in a mount namespace of this test's engine only.
    const std::string disc = mac_.path("small");
    fs::create_directories(disc);
    // The disc holds 262,144 bytes and big.bin takes 200,000 of them, so a second copy of it
    // cannot fit while one of small.txt can. Exit code 77 tells a failed mount apart from a failed
    // engine. The commands are joined with semicolons, so the listing is still printed when the
    // engine reports a failure.
    const std::string script = "mount -t tmpfs -o size=256k tmpfs '" + disc + "' || exit 77; "
                               "head -c 200000 /dev/zero > '" + disc + "/big.bin'; echo small > '" + disc +
                               "/small.txt'; '" + mac_.helpers() + "/corvellseal' window seal --made-for A "
                               "--made-by B -- '" + disc + "/big.bin' '" + disc + "/small.txt'; ";
    // The mount disappears with the shell that made it, so the folder has to be listed inside the
    // same command; from the test process it would look empty.
    const std::string command = "HOME='" + mac_.home() + "' XDG_DATA_HOME='" + mac_.data() +
                                "' unshare --mount sh -c \"" + script + "ls -a '" + disc + "'\" 2>/dev/null";
    FILE* pipe = ::popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::string out;
    char buffer[4096];
    while (std::size_t n = std::fread(buffer, 1, sizeof buffer, pipe)) out.append(buffer, n);
    int status = ::pclose(pipe);
    // Code 77 means that the mount was refused. No output at all means that the private namespace
    // itself could not be made, so the script never ran.
    if (WEXITSTATUS(status) == 77 || out.empty()) GTEST_SKIP() << "this machine cannot mount a small disc for a test";
    std::istringstream lines(out);
    std::string line;
    std::getline(lines, line);
    // The output is the answer for big.bin, then the one for small.txt, then the listing, and it
    // has to be read in that order.
    json big = json::parse(line, nullptr, false);
    std::getline(lines, line);
    json small = json::parse(line, nullptr, false);
    EXPECT_EQ(big["ok"], false);
    EXPECT_EQ(big["error"], "There is no room left on the disc for the sealed copy.");
    EXPECT_EQ(small["ok"], true) << small.dump();
    std::set<std::string> left;
    while (std::getline(lines, line)) left.insert(line);
    // The exact set shows that the failed copy was cleared away, under its final name or any
    // other. small.txt is sealed after that failure, so it also needs the room to have been given
    // back.
    EXPECT_EQ(left, (std::set<std::string>{".", "..", "big.bin", "small.txt", "small.sealed.txt"}));
}

TEST_F(SealingTest, NamesAndWordsThatAreNotUtf8AreSealedAndAnsweredForByteForByte) {
    // A Linux file name is any bytes; the seal's text must still be JSON, so there they are
    // replaced, while the answer names the very files.
    const std::string odd = mac_.write("caf\xe9.txt", "odd name");
    const std::string plain = mac_.write("plain.txt", "plain");
    // The lone byte e9 in the name and the byte ff in the words are both invalid UTF-8. The words
    // go into the seals of both files, so the plainly named one meets the replacement too.
    auto run = mac_.window({"seal", "--what", "Note \xff", "--made-for", "A", "--made-by", "B", "--", odd, plain});
    ASSERT_EQ(run.lines.size(), 2u) << run.out;
    EXPECT_EQ(run.lines[0]["ok"], true) << run.lines[0].dump();
    EXPECT_EQ(run.lines[0]["outName"], "caf\xe9.sealed.txt");
    EXPECT_EQ(run.lines[0]["out"], mac_.path("caf\xe9.sealed.txt"));
    EXPECT_TRUE(fs::exists(mac_.path("caf\xe9.sealed.txt"))) << "the copy keeps the original's bytes";
    EXPECT_EQ(run.lines[1]["ok"], true);
    // Checking goes through the same odd path, so the name has to survive on the way in as well as
    // in the answer.
    const json checked = mac_.checkOne(mac_.path("caf\xe9.sealed.txt"));
    EXPECT_EQ(checked["status"], "VERIFIED") << checked.dump();
}

TEST_F(SealingTest, APdfOrPictureIsSealedOnlyWhenTheReaderReadsItAndItsCopyWhole) {
    const struct {
        // The names must differ, because all the cases are written into one folder and counted at
        // the end.
        std::string name;
        // Two of the pictures hold zero bytes, so they are built with their lengths, 8 and 5.
        // Taken as plain literals they would end at the first zero, after 3 and 2 bytes.
        std::string bytes;
        std::string error;
    } cases[] = {
        {"declined.pdf", fakePdf({"x"}, "%FAKE status 3 The PDF has more pages than this check will compare.\n"),
         "The PDF has more pages than this check will compare. Tolvane seals a PDF only when it can read all of it, "
         "so this one was not sealed."},
        {"cut short.pdf", fakePdf({"y"}, "%FAKE status 2\n"),
         "Tolvane could not read this PDF whole, so it was not sealed. It may be damaged or cut short."},
        {"cut short.gif", "GIF89a\n%FAKE status 2\n",
         "Tolvane could not read this picture whole, so it was not sealed. It may be damaged or cut short."},
        // Pictures that viewers decode though their first bytes are not the usual ones; once cut
        // short, their copy would show the seal's bytes as part of the picture.
        {"cut short big.tif", std::string("II+\0\x08\0\0\0", 8) + "\n%FAKE status 2\n",
         "Tolvane could not read this picture whole, so it was not sealed. It may be damaged or cut short."},
        {"stray byte.jpg", std::string("\xFF\xD8\0\xFF\xE0", 5) + "\n%FAKE status 2\n",
         "Tolvane could not read this picture whole, so it was not sealed. It may be damaged or cut short."},
        // A picture that holds a PDF is read as the picture that viewers show.
        {"holds a pdf.jpg", "\xFF\xD8\xFF\xFE\n" + fakePdf({"Rent: 1,200"}),
         "Tolvane could not read this picture whole, so it was not sealed. It may be damaged or cut short."},
        // A file that a reader reads differently once bytes follow it.
        {"reads on.pdf", fakePdf({"Rent: 1,200"}, "%FAKE bytes\n"),
         "With a seal added, this PDF would not show what it shows now, so it was not sealed."},
    };
    for (const auto& c : cases) {
        const json record = mac_.sealOne(mac_.write("unread/" + c.name, c.bytes));
        EXPECT_EQ(record["ok"], false) << c.name;
        EXPECT_EQ(record.value("error", ""), c.error) << c.name;
        // A refused file must not name a copy, or a caller could offer a path where nothing was
        // saved.
        EXPECT_FALSE(record.contains("out")) << c.name;
    }
    // Seven cases were written, so seven entries means the originals and nothing else.
    EXPECT_EQ(std::distance(fs::directory_iterator(mac_.path("unread")), fs::directory_iterator()), 7)
        << "no copy and nothing else was left beside the originals";
}

TEST_F(SealingTest, TheFormOffersWhatWasWrittenLastTime) {
    const std::string original = mac_.write("x.txt", "x");
    // The answer is not looked at; what counts is that a later, separate question to the engine
    // still knows both names.
    mac_.window({"seal", "--made-for", "The board", "--made-by", "Finance team", "--", original});
    const json desk = mac_.state();
    EXPECT_EQ(desk["madeFor"], "The board");
    EXPECT_EQ(desk["madeBy"], "Finance team");
}

// This uses no fixture, because the fixture would join the machine to a company, and here it must
// not be set up.
TEST(SealingWithoutSetupTest, AMacThatCannotSealSaysWhy) {
    Mac mac;
    const std::string file = mac.write("x.txt", "x");
    auto run = mac.window({"seal", "--made-for", "A", "--made-by", "B", "--", file});
    ASSERT_EQ(run.lines.size(), 1u);
    EXPECT_EQ(run.last()["error"],
              "This computer is not set up to seal yet. Paste the setup line from your IT department first.");
    // The refusal comes without a file: no copy may appear that looks sealed.
    EXPECT_FALSE(fs::exists(mac.path("x.sealed.txt")));
}

}  // namespace
