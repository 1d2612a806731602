// Checking files: each outcome with its status, label, reason and facts, on files sealed for
// real by a company's department.
#include "harness.h"

#include "base/crypto.h"
#include "base/files.h"
#include "formats/sealblock.h"
#include "storage/keystore.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using nlohmann::json;
namespace fs = std::filesystem;

// Each test gets its own company and a Mac that has already joined it, so seals, keys and
// withdrawals do not carry over from one test to the next.
class CheckingTest : public ::testing::Test {
protected:
    void SetUp() override { company_.join(mac_); }

    // Writes a file, seals it and returns the path of the sealed copy. It uses EXPECT because
    // ASSERT cannot be used in a function that returns a value; a failed seal therefore yields ""
    // and the test runs on.
    std::string sealed(const std::string& name, const std::string& bytes) {
        const std::string original = mac_.write(name, bytes);
        json record = mac_.sealOne(original);
        EXPECT_EQ(record["ok"], true) << record.dump();
        return record.value("out", "");
    }

    // Rows are pairs of label and value, in "facts" or, for the details, in "more". A missing row
    // gives "", so comparing with "" is how a test shows that a fact is not claimed.
    std::string facts(const json& answer, const std::string& label, const char* list = "facts") {
        for (const auto& row : answer.value(list, json::array())) {
            if (row.size() == 2 && row[0] == label) return row[1];
        }
        return "";
    }

    Company company_;
    Mac mac_;
};

// Goes through all that a verified answer tells, both in the main facts and in the details, so a
// change of wording shows up here first.
TEST_F(CheckingTest, ASealedCopyIsVerifiedWithWhoSealedItForWhomByWhomWhenAndWhat) {
    const std::string out = sealed("report.txt", "The quarterly numbers.\n");
    const json answer = mac_.checkOne(out);
    EXPECT_EQ(answer["status"], "VERIFIED");
    EXPECT_EQ(answer["label"], "Verified");
    EXPECT_EQ(answer["ok"], true);
    EXPECT_EQ(answer["reason"], "It is exactly as Marketing at Example Company sealed it.");
    EXPECT_EQ(facts(answer, "Sealed by"), "Marketing at Example Company");
    EXPECT_EQ(facts(answer, "Made by"), "Ben Example");
    EXPECT_EQ(facts(answer, "Made for"), "Ana Example");
    EXPECT_EQ(facts(answer, "What it is"), "A paper");
    EXPECT_FALSE(facts(answer, "Sealed on").empty());
    EXPECT_EQ(facts(answer, "Company fingerprint", "more").size(), 29u);
    EXPECT_EQ(facts(answer, "Sealed as", "more"), "report.txt");
    // "The quarterly numbers." is 22 characters and the line end makes 23. The one-byte file below
    // covers the singular form.
    EXPECT_EQ(facts(answer, "Size when sealed", "more"), "23 bytes");
    EXPECT_EQ(facts(mac_.checkOne(sealed("one.txt", "1")), "Size when sealed", "more"), "1 byte");
    EXPECT_FALSE(answer.contains("content")) << "a text file has no content comparison";
    // The last line of a check is its summary; the answers for the files stand before it.
    EXPECT_EQ(mac_.check({out}).back()["summary"], "The file is verified");
}

// Spoils one sealed file in nine ways, each from a fresh copy of the same bytes, so that each
// outcome can be traced to a single change.
TEST_F(CheckingTest, EachWayOfSpoilingASealedFileHasItsOwnOutcome) {
    const std::string out = sealed("letter.txt", "Dear Ana, the offer stands.\n");
    const std::string bytes = mac_.read(out);
    const std::size_t sealStart = bytes.find("\n%TOLVANE-SEAL 2\n");
    ASSERT_NE(sealStart, std::string::npos);
    // The marker with its two line ends is 17 bytes long, so this is the first byte of the seal's
    // text. The cases below cut and overwrite relative to it.
    const std::size_t textAt = sealStart + 17;
    std::string changedByte = bytes;
    // Byte 5 is the A of "Ana", well inside the content, so the seal itself stays whole.
    changedByte[5] = 'X';
    std::string alteredSeal = bytes;
    // The seal's text holds this name in hex. Replacing the six digits of "Ben" by the six of
    // "Bob" keeps every length and position, so the text still reads well and only its signature
    // can give the change away.
    const std::size_t madeBy = alteredSeal.find(crypto::hex(std::string_view("Ben Example")), textAt);
    alteredSeal.replace(madeBy, 6, crypto::hex(std::string_view("Bob")));
    std::string brokenText = bytes;
    // Spoils the first byte of the text so that it cannot be read at all. That has to come out as
    // damage, not as a signature that fails.
    brokenText[textAt] = '[';
    // The cuts fall in different places: 3 bytes off the start leave the seal whole, 40 off the
    // end take away its last part, and textAt + 30 stops inside its text. Reasons are given only
    // by their beginnings, because some go on with more detail.
    const struct {
        std::string name;
        std::string bytes;
        std::string status;
        std::string label;
        std::string reasonStarts;
    } cases[] = {
        {"one byte changed", changedByte, "CHANGED", "Changed", "It was changed after Marketing at Example Company"},
        {"bytes cut from the start", bytes.substr(3), "CHANGED", "Changed", "It was changed after"},
        {"bytes added at the end", bytes + "%% more\n", "CHANGED", "Changed", "Something was added to its end"},
        {"seal cut short", bytes.substr(0, bytes.size() - 40), "DAMAGED", "Damaged seal", "Its seal is cut short"},
        {"seal cut in its text", bytes.substr(0, textAt + 30), "DAMAGED", "Damaged seal", "Its seal is cut short"},
        {"seal text altered", alteredSeal, "BAD_SIGNATURE", "Seal altered", "Its seal was altered after it was made"},
        {"seal text unreadable", brokenText, "DAMAGED", "Damaged seal", "Its seal is damaged"},
        {"seal removed", bytes.substr(0, sealStart), "NO_SEAL", "No seal", "It carries no seal"},
        {"empty file", "", "NO_SEAL", "No seal", "It is empty"},
    };
    for (const auto& c : cases) {
        const std::string path = mac_.write("spoilt/" + c.name, c.bytes);
        const json answer = mac_.checkOne(path);
        EXPECT_EQ(answer["status"], c.status) << c.name << ": " << answer.dump();
        EXPECT_EQ(answer["label"], c.label) << c.name;
        EXPECT_EQ(answer.value("reason", "").rfind(c.reasonStarts, 0), 0u) << c.name << ": " << answer["reason"];
        EXPECT_EQ(answer["ok"], false) << c.name;
        EXPECT_TRUE(sound(answer)) << c.name;
    }
}

TEST_F(CheckingTest, BytesAddedAfterASealKeepItChangedHoweverMany) {
    const std::string bytes = mac_.read(sealed("long.txt", "The terms.\n"));
    // The lengths are 5 MiB and 100 MiB, which put the seal far from the end of the file. It must
    // still be found, or the answer would be that there is no seal.
    for (const off_t added : {off_t(5) << 20, off_t(100) << 20}) {
        // The added bytes are a hole in the file, so that the disc is not filled for the test.
        const std::string path = mac_.write("long/" + std::to_string(added) + ".txt", bytes);
        // truncate lengthens the file here, and the new part reads as zero bytes.
        ASSERT_EQ(::truncate(path.c_str(), static_cast<off_t>(bytes.size()) + added), 0);
        const json answer = mac_.checkOne(path);
        EXPECT_EQ(answer["status"], "CHANGED") << added << " bytes added: " << answer.dump();
        EXPECT_EQ(answer.value("reason", "").rfind("Something was added to its end after", 0), 0u) << answer["reason"];
    }
}

TEST_F(CheckingTest, AChangedFileNamesBothDigestsInItsDetails) {
    const std::string out = sealed("data.bin", std::string(5000, 'q'));
    std::string bytes = mac_.read(out);
    bytes[100] = 'r';
    const json answer = mac_.checkOne(mac_.write("data changed.bin", bytes));
    ASSERT_EQ(answer["status"], "CHANGED");
    // A missing row reads as "", so if both digests were absent they would be equal and this would
    // fail.
    EXPECT_NE(facts(answer, "Digest when sealed", "more"), facts(answer, "Digest now", "more"));
    EXPECT_EQ(facts(answer, "Digest now", "more").rfind("BLAKE2b ", 0), 0u);
    // The change is in the content and the seal still holds, so the sealer may be named as a fact
    // even though the file is not verified.
    EXPECT_EQ(facts(answer, "Sealed by"), "Marketing at Example Company");
}

// What the department itself could sign: the seal of `sealedCopy` carrying its approval's text
// with another signature, bit `bit` of it turned over.
std::string withApprovalSignatureSpoilt(const Mac& mac, const std::string& sealedCopy, std::size_t bit) {
    // This helper uses the crypto code in the test's own process rather than through an engine
    // run, so it has to be started here first.
    crypto::start();
    const std::string bytes = mac.read(sealedCopy);
    files::Fd fd(::open(sealedCopy.c_str(), O_RDONLY | O_CLOEXEC));
    const sealblock::Found found = sealblock::locate(fd.get(), bytes.size());
    json body = found.seal.body();
    const auto key = crypto::fixed<32>(crypto::fromBase64(body.value("key", "")).value_or(""));
    // Takes the department's real secret from the Mac's key folder, so that the new seal can be
    // properly signed and the approval inside it is the only thing wrong.
    const auto secret = key ? keystore::find(mac.engineFolder() + "/keys", *key) : std::nullopt;
    if (!secret) return "";
    std::string signature = crypto::fromBase64(body["certificate"].value("signature", "")).value_or("");
    // The length is checked before the indexing below, which counts on 64 bytes.
    if (signature.size() != 64) return "";
    // bit / 8 picks the byte and bit % 8 the bit within it: 299 turns over bit 3 of byte 37. As 64
    // bytes hold 512 bits, the 300 numbers used below give 300 different signatures.
    signature[bit / 8 % 64] = static_cast<char>(signature[bit / 8 % 64] ^ (1 << bit % 8));
    body["certificate"]["signature"] = crypto::base64(signature);
    const Signed seal = Signed::make(contexts::seal, body, *secret);
    // The content before the seal is kept byte for byte, so its digest still agrees with the new
    // seal.
    return bytes.substr(0, found.start) + sealblock::make(seal, found.tail);
}

// Guards the reuse of verified approvals within a check: an approval with the same text but
// another signature must not pass because the good one did, nor may the good one fail because of
// the forged ones.
TEST_F(CheckingTest, AnApprovalIsTakenAsHoldingOnlyForTheVeryBytesThatWereVerified) {
    const std::string good = sealed("good.txt", "The offer.\n");
    // The same approval text under 300 other signatures, more than a check keeps verified.
    std::vector<std::string> forged;
    for (std::size_t bit = 0; bit < 300; ++bit) {
        const std::string spoilt = withApprovalSignatureSpoilt(mac_, good, bit);
        ASSERT_FALSE(spoilt.empty());
        forged.push_back(mac_.write("forged/" + std::to_string(bit) + ".sealed.txt", spoilt));
    }
    // Shows first that a forged approval fails when checked alone, so that the long run below
    // tests only the effect of meeting it among good ones.
    ASSERT_EQ(mac_.checkOne(forged[0])["status"], "UNCONFIRMED");
    // One check meets the good approval and the forged ones in both orders, and meets the good one
    // again after the forged have filled what is kept, among good seals so that the threads that
    // check them meet each at once.
    std::vector<std::string> paths;
    for (std::size_t i = 0; i < forged.size(); ++i) {
        paths.push_back(forged[i]);
        // This holds for i = 0, 25 and so on to 275, which is 12 times, and adds 120 good paths to
        // the 300 forged ones. With the five added below, one check gets 425 paths.
        if (i % 25 == 0) paths.insert(paths.end(), 10, good);
    }
    // And another department's approval, first met once the forged have filled what is kept.
    Mac colleague;
    company_.join(colleague, "Sales");
    const json other = colleague.sealOne(colleague.write("sales.txt", "Sales.\n"));
    // The bytes are copied over to the first Mac, which has to judge an approval given to a
    // department that is not its own.
    const std::string ofSales = mac_.write("sales.sealed.txt", colleague.read(other.value("out", "")));
    paths.insert(paths.end(), {forged[0], good, forged[299], ofSales, ofSales});
    auto lines = mac_.check(paths);
    // A check answers with a first line that lists the files, one line for each file and a closing
    // summary, hence two more than the paths. The answer for path i is therefore line i + 1.
    ASSERT_EQ(lines.size(), paths.size() + 2);
    for (std::size_t i = 0; i < paths.size(); ++i) {
        const bool sound = paths[i] == good || paths[i] == ofSales;
        EXPECT_EQ(lines[i + 1]["status"], sound ? "VERIFIED" : "UNCONFIRMED") << i << " " << paths[i];
    }
}

// Recognition must rest on the company's key and not its name, which is the same for both
// companies here.
TEST_F(CheckingTest, ASealOfAnotherCompanyIsAnUnknownSealerEvenUnderTheSameName) {
    Company other("Example Company");
    Mac stranger;
    other.join(stranger, "Marketing");
    const std::string theirs = stranger.write("theirs.txt", "Looks official.\n");
    const std::string out = stranger.sealOne(theirs).value("out", "");
    ASSERT_EQ(stranger.checkOne(out)["status"], "VERIFIED") << "their own Mac confirms it";

    const std::string copy = mac_.write("theirs.sealed.txt", stranger.read(out));
    const json answer = mac_.checkOne(copy);
    EXPECT_EQ(answer["status"], "UNKNOWN_SEALER");
    EXPECT_EQ(answer["label"], "Unknown sealer");
    EXPECT_EQ(answer["reason"], "Its seal names \u201cExample Company\u201d, which this computer does not know, so "
                                "nothing confirms who sealed it.");
    EXPECT_EQ(facts(answer, "Says it is from"), "Marketing at Example Company");
    // An unknown company may appear only under "Says it is from". A "Sealed by" row would present
    // its claim as a confirmed fact.
    EXPECT_EQ(facts(answer, "Sealed by"), "");

    std::string changed = stranger.read(out);
    changed[0] = 'l';
    // Two things are wrong with this copy. The unknown sealer decides the status, and the change
    // is added to the reason so that it is not lost.
    const json both = mac_.checkOne(mac_.write("theirs changed.txt", changed));
    EXPECT_EQ(both["status"], "UNKNOWN_SEALER");
    EXPECT_NE(both.value("reason", "").find("It was also changed after it was sealed."), std::string::npos);
}

TEST_F(CheckingTest, AWithdrawnApprovalLeavesItsSealsUnconfirmed) {
    const std::string out = sealed("memo.txt", "Memo.\n");
    const json before = mac_.checkOne(out);
    ASSERT_EQ(before["status"], "VERIFIED");
    Mac colleague;
    company_.join(colleague, "Sales");
    // The colleague's Mac has accepted these very bytes once before the withdrawal, so the later
    // answer also shows that an earlier success is not held on to.
    ASSERT_EQ(colleague.checkOne(colleague.write("memo.sealed.txt", mac_.read(out)))["status"], "VERIFIED");

    // The approval is named by the department key's fingerprint, taken from the details of an
    // ordinary check.
    auto withdrawn = company_.withdraw(facts(before, "Department key", "more"));
    ASSERT_EQ(withdrawn.status, 0) << withdrawn.err;
    const json after = colleague.checkOne(colleague.path("memo.sealed.txt"));
    EXPECT_EQ(after["status"], "UNCONFIRMED");
    EXPECT_EQ(after["label"], "Not confirmed");
    EXPECT_EQ(after["reason"], "Example Company has withdrawn the approval of the department key that sealed it, so "
                               "nothing confirms who sealed it.");
    // "Memo!" and its line end replace the first 6 bytes with 6 others, so the seal keeps its
    // place and only the content differs. The withdrawal still leads the reason.
    const json changedToo = colleague.checkOne(colleague.write("memo 2.sealed.txt", "Memo!\n" + mac_.read(out).substr(6)));
    EXPECT_EQ(changedToo["reason"], "Example Company has withdrawn the approval of the department key that sealed it, "
                                    "so nothing confirms who sealed it. It was also changed after it was sealed.");
}

TEST_F(CheckingTest, AChangeToAFileSealedWithoutADescriptionSaysOnlyWhatCanBeTold) {
    const std::string bytes = mac_.read(sealed("notes.txt", "Notes.\n"));
    // The added first line makes the file look like a PDF, a kind whose contents are compared,
    // while the seal was made for plain text and has no description to compare with.
    const json answer = mac_.checkOne(mac_.write("notes now.pdf", "%PDF-1.4\n" + bytes));
    EXPECT_EQ(answer["status"], "CHANGED");
    EXPECT_EQ(answer["content"]["explain"], "Its seal holds no description of what it showed, so Tolvane can tell that "
                                            "it changed but not what changed.");
}

TEST_F(CheckingTest, FilesThatCannotBeReadAreAnsweredForWithoutWaiting) {
    const std::string locked = mac_.write("locked.txt", "secret");
    ::chmod(locked.c_str(), 0);
    // Nobody writes to this pipe, so an ordinary open for reading would wait for ever. The check
    // must see what it is before it opens it in that way.
    const std::string fifo = mac_.path("pipe");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    Mac::Options options;
    options.withoutOverride = true;
    auto run = mac_.window({"check", "--", locked, fifo, mac_.path("nothing here")}, options);
    // The files' list, three answers and the summary make five lines: a file that cannot be read
    // still gets its own answer and does not end the run.
    ASSERT_EQ(run.lines.size(), 5u) << run.out;
    EXPECT_EQ(run.lines[1]["status"], "UNREADABLE");
    EXPECT_EQ(run.lines[1]["reason"], "Tolvane may not read it, so nothing was confirmed.");
    EXPECT_EQ(run.lines[2]["status"], "NOT_A_FILE");
    EXPECT_EQ(run.lines[3]["status"], "MISSING");
    EXPECT_EQ(run.lines[3]["label"], "Not found");
    for (int i = 1; i <= 3; ++i) EXPECT_TRUE(sound(run.lines[i]));
}

TEST_F(CheckingTest, FoldersAreExpandedInNameOrderWithoutHiddenFilesOrLinkedFolders) {
    mac_.write("box/b.txt", "b");
    mac_.write("box/a/z.txt", "z");
    mac_.write("box/.hidden", "h");
    mac_.write("box/.git/config", "c");
    mac_.write("box/C.txt", "C");
    // The link points at the folder that holds it, so following it would go round without end. The
    // link to b.txt leads to a file and is listed like one.
    fs::create_directory_symlink(mac_.path("box"), mac_.path("box/loop"));
    fs::create_symlink(mac_.path("box/b.txt"), mac_.path("box/link to b"));
    // The slash at the end must not show up in the listed paths as a double one.
    auto lines = mac_.check({mac_.path("box") + "/"});
    // The order goes by bytes, in which capitals come before small letters: "C.txt" stands before
    // "a/z.txt".
    const std::vector<std::string> expected = {mac_.path("box/C.txt"), mac_.path("box/a/z.txt"),
                                               mac_.path("box/b.txt"), mac_.path("box/link to b")};
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines[0]["files"], json(expected));
    EXPECT_EQ(lines.size(), expected.size() + 2);

    fs::create_directory(mac_.path("empty"));
    auto none = mac_.window({"check", "--", mac_.path("empty")});
    // With nothing to check there is no list and no summary, only the one line with the error.
    ASSERT_EQ(none.lines.size(), 1u);
    EXPECT_EQ(none.last()["error"], "There are no files to check in what you gave.");
}

TEST_F(CheckingTest, AFolderOfTenThousandFilesIsAnsweredFileByFileInOrder) {
    fs::create_directories(mac_.path("tenthousand"));
    for (int i = 0; i < 10000; ++i) {
        char name[32];
        // Five digits with leading zeros make name order equal number order: f00002 comes before
        // f00010, where f10 would come before f2.
        std::snprintf(name, sizeof name, "f%05d.txt", i);
        std::ofstream(mac_.path("tenthousand/") + name) << i;
    }
    const std::string sealedOne = sealed("tenthousand-sealed.txt", "one sealed among them\n");
    // The file is sealed outside the folder and only the copy is moved in, so the folder holds
    // 10,001 files and not the original as well. Its name puts it in the middle of the list.
    fs::rename(sealedOne, mac_.path("tenthousand/f05000.sealed.txt"));
    auto lines = mac_.check({mac_.path("tenthousand")});
    ASSERT_EQ(lines.size(), 10003u);
    ASSERT_EQ(lines[0]["files"].size(), 10001u);
    std::size_t verified = 0;
    for (std::size_t i = 1; i <= 10001; ++i) {
        // Answers must come in the order of the first line's list, whichever file is finished
        // first, since a reader pairs them by position.
        EXPECT_EQ(lines[i]["file"], lines[0]["files"][i - 1]);
        if (lines[i]["ok"] == true) ++verified;
    }
    EXPECT_EQ(verified, 1u);
    EXPECT_EQ(lines.back()["summary"], "1 of 10,001 files is verified");
}

// Each name has characters that need care in JSON, in a shell or in a line-based output, such as a
// line end, quotes and a backslash. A path must survive the way from sealing through its answer
// into a check.
TEST_F(CheckingTest, AwkwardPathsComeBackExactlyAsGiven) {
    const std::vector<std::string> names = {"with spaces.txt", "quote \" and 'apostrophe'.txt",
                                            "new\nline.txt", "\u00fcml\u00e4ut \u65e5\u672c.txt", "back\\slash.txt",
                                            "-starts with a dash.txt"};
    std::vector<std::string> sealedCopies;
    for (const auto& name : names) {
        const std::string path = mac_.write("odd/" + name, "content of " + name);
        json record = mac_.sealOne(path);
        ASSERT_EQ(record["ok"], true) << name << record.dump();
        EXPECT_EQ(record["file"], path);
        sealedCopies.push_back(record["out"]);
    }
    auto lines = mac_.check(sealedCopies);
    ASSERT_EQ(lines.size(), names.size() + 2);
    for (std::size_t i = 0; i < names.size(); ++i) {
        EXPECT_EQ(lines[i + 1]["file"], sealedCopies[i]);
        EXPECT_EQ(lines[i + 1]["status"], "VERIFIED") << names[i];
    }
}

// Folders nested until their path is longer than the system allows, made and removed one level
// at a time below an open folder, since no path can name the deepest.
class Deep final {
public:
    Deep(const std::string& top, int levels) : top_(top) {
        fs::create_directories(top);
        // From here on each folder is reached from the open one above it by its short name alone,
        // so the limit on a whole path does not come into play.
        int at = ::open(top.c_str(), O_RDONLY | O_DIRECTORY);
        for (int i = 0; i < levels; ++i) {
            EXPECT_EQ(::mkdirat(at, name().c_str(), 0700), 0);
            int next = ::openat(at, name().c_str(), O_RDONLY | O_DIRECTORY);
            ::close(at);
            // The new folder is opened before the one above is closed, and then takes its place.
            // Only one level stays open between rounds, however many there are.
            at = next;
        }
        int file = ::openat(at, "deep.txt", O_WRONLY | O_CREAT, 0600);
        EXPECT_EQ(::write(file, "deep", 4), 4);
        ::close(file);
        ::close(at);
    }
    // The object lives in the test's body, so this runs before the fixture is taken down and
    // leaves it no path that is too long to remove.
    ~Deep() {
        int at = ::open(top_.c_str(), O_RDONLY | O_DIRECTORY);
        removeBelow(at);
        ::close(at);
    }
    // 200 bytes stay below the usual limit of 255 for one name, so only the whole path is too long
    // and not any part of it.
    static std::string name() { return std::string(200, 'd'); }

private:
    // Goes down to the deepest folder first and removes on the way back, since a folder must be
    // empty to be removed. Each level keeps its descriptor open until its own contents are gone.
    static void removeBelow(int folder) {
        int inner = ::openat(folder, name().c_str(), O_RDONLY | O_DIRECTORY);
        // No inner folder means the bottom is reached, which ends the recursion. Removing deep.txt
        // fails on the levels above the last, which do not have it, and that result is not needed.
        if (inner < 0) return;
        removeBelow(inner);
        ::unlinkat(inner, "deep.txt", 0);
        ::close(inner);
        ::unlinkat(folder, name().c_str(), AT_REMOVEDIR);
    }
    std::string top_;
};

TEST_F(CheckingTest, APathLongerThanTheSystemAllowsIsNamedWithASentence) {
    const std::string top = mac_.path("deep");
    // An ordinary file beside the deep folders shows that the path that is too long does not keep
    // its neighbours from being answered.
    mac_.write("deep/near.txt", "near");
    // Each level adds 201 bytes, a slash and the name. With a limit of 1024 and a top of 100
    // bytes, 924 / 201 gives 4, and 2 more make 6 levels and a folder path of 1306 bytes. The
    // extra levels cover the rounding down.
    const Deep deep(top, static_cast<int>((PATH_MAX - top.size()) / 201 + 2));
    auto lines = mac_.check({top});
    ASSERT_GE(lines.size(), 4u);
    const json& files = lines[0]["files"];
    ASSERT_EQ(files.size(), 2u) << files.dump();
    // The deep file comes first because its folder's name begins with d, which sorts before
    // near.txt.
    const std::string far = files[0];
    // PATH_MAX counts the zero at the end, so the longest usable path has PATH_MAX - 1 bytes and
    // this one must be longer.
    EXPECT_GT(far.size(), static_cast<std::size_t>(PATH_MAX) - 1);
    EXPECT_EQ(far.rfind(top + "/" + Deep::name() + "/", 0), 0u);
    EXPECT_EQ(lines[1]["file"], far);
    EXPECT_EQ(lines[1]["status"], "UNREADABLE");
    EXPECT_EQ(lines[1]["reason"], "Its path is longer than this computer allows, so it could not be checked. Move it "
                                  "to a folder with a shorter path and check it there.");
    EXPECT_EQ(lines[2]["file"], top + "/near.txt");
}

}  // namespace

namespace {

TEST_F(CheckingTest, NamesThatAreNotUtf8KeepTheirBytesInEveryAnswer) {
    // None of these is valid UTF-8. The first two differ in a single byte, and would become the
    // same name if such bytes were swapped for a replacement character.
    const std::vector<std::string> names = {"a\xff.txt", "a\xfe.txt", "caf\xe9.txt", "\xc0\xaf.txt"};
    std::vector<std::string> originals;
    std::vector<std::string> sealedCopies;
    for (const auto& name : names) {
        const std::string path = mac_.write("bytes/" + name, "content of " + name);
        json record = mac_.sealOne(path);
        // By default dump throws on text that is not UTF-8, and these names would set that off
        // while the failure message is being built. The replace handler prevents it.
        ASSERT_EQ(record["ok"], true) << record.dump(-1, ' ', false, json::error_handler_t::replace);
        EXPECT_EQ(record["file"], path);
        EXPECT_EQ(record["name"], name);
        originals.push_back(path);
        sealedCopies.push_back(record["out"]);
    }
    auto lines = mac_.check(sealedCopies);
    ASSERT_EQ(lines.size(), names.size() + 2);
    EXPECT_EQ(lines[0]["files"], sealedCopies);
    for (std::size_t i = 0; i < names.size(); ++i) {
        EXPECT_EQ(lines[i + 1]["file"], sealedCopies[i]);
        EXPECT_EQ(lines[i + 1]["status"], "VERIFIED") << i;
    }

    // A folder of them: every name listed once and answered for under its own bytes. (Only the
    // seal's own text, which a person reads, holds a replacement character for such a byte.)
    const Mac::Run run = mac_.window({"check", "--", mac_.path("bytes")});
    for (const json& line : run.lines) {
        if (!line.contains("file")) continue;
        // These three bytes are the replacement character U+FFFD in UTF-8; finding them would mean
        // that a name had lost its own bytes.
        EXPECT_EQ(line["file"].get<std::string>().find("\xef\xbf\xbd"), std::string::npos) << line["file"];
        EXPECT_EQ(line["name"], files::nameOf(line["file"])) << line["file"];
    }
    EXPECT_NE(run.out.find("a\\udcff.txt"), std::string::npos);
    EXPECT_NE(run.out.find("a\\udcfe.txt"), std::string::npos);
    ASSERT_FALSE(run.lines.empty());
    std::vector<std::string> listed = run.lines[0]["files"];
    std::vector<std::string> expected = originals;
    expected.insert(expected.end(), sealedCopies.begin(), sealedCopies.end());
    // Originals and sealed copies are mixed in the folder's listing, so both sides are sorted
    // before they are compared. Equal vectors also rule out a name that is listed twice or left
    // out.
    std::sort(listed.begin(), listed.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(listed, expected);
}

}  // namespace
