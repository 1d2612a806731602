// The engine's inner parts on their own: setup lines, the seal block, fingerprints as people
// type them, names of sealed copies and the hand-written PDF.
#include "base/crypto.h"
#include "base/pdfwriter.h"
#include "base/refusal.h"
#include "formats/sealblock.h"
#include "formats/setupline.h"
#include "operations/sealing.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Exercises the engine's building blocks by direct calls, without starting the engine: each test
// builds an input whose layout it knows, runs it through one function and compares the result,
// byte for byte where the layout matters. The setup line tests share a sample line and a helper
// that turns a refusal into its text. The seal tests share a fixture that signs a new seal with
// new keys for each test and passes bytes through a temporary file, because seals are located
// through a file descriptor. crypto::start() comes before keys are made or hashes taken.
SetupLine sampleLine() {
    crypto::start();
    SetupLine line;
    line.share = "/srv/company share/Tolvane \u00e9";
    line.department = "Marketing Department";
    line.authority = crypto::makeKeys().pub;
    line.downloads = true;
    line.autostart = false;
    return line;
}

// Gives the sentence a pasted text is refused with, or an empty string when it is accepted. An
// empty string begins with none of the expected sentences, so a line accepted by mistake fails the
// test. An exception other than Refusal passes through and fails the test too.
std::string refusalOf(const std::string& text) {
    try {
        SetupLine::read(text);
    } catch (const Refusal& refusal) {
        return refusal.what();
    }
    return "";
}

TEST(SetupLineTest, ReadsBackWhatWasWrittenEvenWhenBrokenOverLines) {
    const SetupLine line = sampleLine();
    // The wrapped form below is cut at 40 and 80 characters, so the text must have at least 80;
    // substr throws std::out_of_range for a start past the end.
    std::string text = line.text();
    EXPECT_EQ(text.rfind("tolvane1.", 0), 0u);
    // Mail programs break long lines and people paste with spaces around them.
    std::string wrapped = "  " + text.substr(0, 40) + "\n" + text.substr(40, 40) + "\r\n " + text.substr(80) + "\n";
    for (const std::string& pasted : {text, wrapped}) {
        SetupLine read = SetupLine::read(pasted);
        EXPECT_EQ(read.share, line.share);
        EXPECT_EQ(read.department, line.department);
        EXPECT_EQ(read.authority, line.authority);
        EXPECT_TRUE(read.downloads);
        EXPECT_FALSE(read.autostart);
        // sampleLine never sets this field, so the check holds the value a line has when nobody
        // chose one.
        EXPECT_TRUE(read.seal);
    }
}

TEST(SetupLineTest, RefusesEveryDamagedLineWithItsOwnSentence) {
    const std::string text = sampleLine().text();
    std::string typo = text;
    // Character 20 lies past the nine of "tolvane1.", so the damage is in the plan. The choice
    // between two letters makes sure the character really changes, and the length stays the same,
    // so the answer must be a mistake and not an incomplete line.
    typo[20] = typo[20] == 'A' ? 'B' : 'A';
    std::string checksumTypo = text;
    // Six checksum bytes fill exactly eight base64url characters (48 bits), so the last character
    // has no spare bits and changing it always changes the checksum.
    checksumTypo.back() = checksumTypo.back() == 'x' ? 'y' : 'x';
    const std::string incomplete = "This setup line is not complete";
    const std::string mistake = "This setup line has a typing mistake";
    const std::string notOne = "This is not a Tolvane setup line";
    // Each case gives the beginning of its sentence only. A checksum that is too short counts as
    // incomplete, while one character too many counts as a mistake. substr(8) drops "tolvane1", so
    // the last three cases change nothing but the version: 2 and 12 are newer, X is no version at
    // all.
    const struct {
        std::string pasted;
        std::string starts;
    } cases[] = {
        {"", "Paste the setup line"},
        {" \n\t ", "Paste the setup line"},
        {"hello there", notOne},
        {"https://example.com/setup", notOne},
        {"tolv", incomplete},
        {"tolvane1", incomplete},
        {text.substr(0, text.size() / 2), incomplete},
        {text.substr(0, text.size() - 3), incomplete},
        {text.substr(0, text.rfind('.')), incomplete},
        {typo, mistake},
        {checksumTypo, mistake},
        {text + "x", mistake},
        {"tolvane2" + text.substr(8), "This setup line was made for a newer version"},
        {"tolvane12" + text.substr(8), "This setup line was made for a newer version"},
        {"tolvaneX" + text.substr(8), notOne},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(refusalOf(c.pasted).rfind(c.starts, 0), 0u) << "pasted: " << c.pasted << "\ngot: " << refusalOf(c.pasted);
    }
}

TEST(SetupLineTest, ALineWhosePlanIsNotOursIsRefusedThoughItsChecksumHolds) {
    crypto::start();
    // The plan is well-formed JSON, but its share is a relative path and it names no authority.
    // With a correct checksum the line gets past the test for typing mistakes, so the refusal must
    // come from reading the plan.
    const std::string head = "tolvane1." + crypto::base64url(R"({"share":"relative","department":"x"})");
    // The checksum is the first six bytes of the hash over everything before the last dot, the
    // "tolvane1." mark included.
    const std::string checksum = crypto::base64url(std::string_view(
        reinterpret_cast<const char*>(crypto::hash(head).data()), 6));
    EXPECT_EQ(refusalOf(head + "." + checksum).rfind("This setup line cannot be read", 0), 0u);
}

TEST(FingerprintTest, IsReadAloudInSixGroupsAndReadBackAsTyped) {
    crypto::start();
    const crypto::PublicKey key = crypto::makeKeys().pub;
    const std::string shown = crypto::readable(key);
    // Six groups of four characters and five spaces between them: 24 + 5 = 29. The spaces then
    // fall at 4, 9, 14, 19 and 24, where the loop looks for them.
    ASSERT_EQ(shown.size(), 29u);
    for (std::size_t i = 4; i < shown.size(); i += 5) EXPECT_EQ(shown[i], ' ');
    EXPECT_EQ(shown.find_first_of("ILOU"), std::string::npos) << "letters that are misheard stay out";
    std::string lower = shown;
    // std::tolower is undefined for negative values other than EOF, hence the step through
    // unsigned char.
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    std::string dashed = shown;
    for (char& c : dashed) c = c == ' ' ? '-' : c;
    for (const std::string& typed : {shown, lower, dashed}) EXPECT_EQ(crypto::compactTyped(typed), crypto::compact(key));
    std::string misheard = crypto::compact(key);
    for (char& c : misheard) c = c == '0' ? 'O' : c == '1' ? 'I' : c;
    EXPECT_EQ(crypto::compactTyped(misheard), crypto::compact(key));
    // The first 20 characters are four groups and their spaces, so 16 of the 24 characters that
    // count; the next line has 25. Both lengths are refused instead of being cut or filled up.
    EXPECT_FALSE(crypto::compactTyped(shown.substr(0, 20)));
    EXPECT_FALSE(crypto::compactTyped(shown + "A"));
    EXPECT_FALSE(crypto::compactTyped("!!!!"));
}

TEST(CopyNameTest, MarksTheCopyBeforeTheLastExtension) {
    // The first attempt carries no number; later ones put it after the mark and before the
    // extension. A dot at the very start of a name does not begin an extension, so ".profile" gets
    // the mark at its end.
    const struct {
        std::string name;
        int attempt;
        std::string copy;
    } cases[] = {
        {"lease.pdf", 1, "lease.sealed.pdf"},
        {"lease.pdf", 2, "lease.sealed 2.pdf"},
        {"archive.tar.gz", 1, "archive.tar.sealed.gz"},
        {"README", 1, "README.sealed"},
        {".profile", 1, ".profile.sealed"},
        {"Mietvertrag M\u00fcller.docx", 3, "Mietvertrag M\u00fcller.sealed 3.docx"},
    };
    for (const auto& c : cases) EXPECT_EQ(sealing::copyName(c.name, c.attempt), c.copy);
    const std::string longName = std::string(300, 'a') + ".pdf";
    // Attempt 999 adds ".sealed 999.pdf", 15 bytes, so at most 240 of the 300 letters can stay
    // within 255 bytes.
    EXPECT_LE(sealing::copyName(longName, 999).size(), 255u);
    // ".sealed.pdf" is 11 bytes long. Shortening must take from the stem and leave the mark and
    // the extension whole.
    EXPECT_EQ(sealing::copyName(longName, 1).substr(sealing::copyName(longName, 1).size() - 11), ".sealed.pdf");

    // Names of 255 bytes keep as much of their stem as fits, cut between characters, and bytes
    // that are not UTF-8 where they fall.
    const std::string euro = "\xe2\x82\xac";
    // Each stem has 251 bytes, 255 with ".pdf". The mark and extension need 11, which leaves 244.
    // With 242 letters in front, the three-byte euro sign would end at 245 and is dropped whole;
    // with 241 it ends at exactly 244 and stays. In the last three cases there is no character
    // boundary to step back to, so all 244 bytes are kept.
    const struct {
        std::string stem;
        std::string kept;
    } longCases[] = {
        {std::string(251, 'a'), std::string(244, 'a')},
        {std::string(242, 'a') + euro + "bbbbbb", std::string(242, 'a')},
        {std::string(241, 'a') + euro + "bbbbbbb", std::string(241, 'a') + euro},
        {std::string(251, '\x80'), std::string(244, '\x80')},
        {"a" + std::string(250, '\xbf'), "a" + std::string(243, '\xbf')},
        {std::string(251, '\xff'), std::string(244, '\xff')},
    };
    for (const auto& c : longCases) {
        EXPECT_EQ(sealing::copyName(c.stem + ".pdf", 1), c.kept + ".sealed.pdf") << c.stem.substr(240);
    }
}

TEST(PdfWriterTest, EveryCrossReferencePointsAtItsObject) {
    const std::string pdf = pdfwriter::onePage({{72, 700, 12, false, "Rent (monthly): 1,200 \\ paid"}},
                                               {"A title", "A producer", "D:20250101000000Z"});
    const std::size_t xref = pdf.find("\nxref\n") + 1;
    ASSERT_NE(xref, std::string::npos);
    // startxref must give the offset of the word "xref" itself, one past the line feed that was
    // searched for with it.
    EXPECT_NE(pdf.find("startxref\n" + std::to_string(xref) + "\n%%EOF\n"), std::string::npos);
    // Parentheses delimit a PDF string and the backslash escapes, so all three must be written
    // with a backslash in front.
    EXPECT_NE(pdf.find("(Rent \\(monthly\\): 1,200 \\\\ paid)"), std::string::npos);
    std::size_t at = pdf.find("0000000000 65535 f \n");
    ASSERT_NE(at, std::string::npos);
    for (int object = 1; object <= 7; ++object) {
        // A table entry is always 20 bytes: ten digits of offset, a space, five digits of
        // generation, a space, the letter, a space and a line feed. Entry 0 is the free one at
        // `at`, so object 3 has its entry 60 bytes further on.
        const std::size_t entry = at + 20 * static_cast<std::size_t>(object);
        const std::size_t offset = std::stoul(pdf.substr(entry, 10));
        // The 6 is the length of " 0 obj". Comparing from the offset's first byte shows an offset
        // that is wrong by even one.
        EXPECT_EQ(pdf.substr(offset, std::to_string(object).size() + 6), std::to_string(object) + " 0 obj");
        EXPECT_EQ(pdf.substr(entry + 10, 10), " 00000 n \n");
    }
}

class SealBlockTest : public ::testing::Test {
protected:
    void SetUp() override {
        crypto::start();
        keys_ = crypto::makeKeys();
        // AChangedLetterInTheTextLeavesTheSignatureFailing looks for the word "break" in this
        // note, so the word must stay. The line break in it tests that a text with one still fits
        // the block's layout.
        seal_ = Signed::make(contexts::seal, {{"v", 1}, {"note", "line\nbreak"}}, keys_.secret);
    }

    sealblock::Found locate(const std::string& bytes) {
        // mkstemp writes the chosen name over the six X's, so this must be a writable array and
        // not a pointer to a literal.
        char path[] = "/tmp/corvellseal-block-XXXXXX";
        int fd = ::mkstemp(path);
        // EXPECT and not ASSERT, because a fatal assertion returns without a value and cannot be
        // used in a function that returns one.
        EXPECT_EQ(::write(fd, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
        sealblock::Found found = sealblock::locate(fd, bytes.size());
        ::close(fd);
        ::unlink(path);
        return found;
    }

    crypto::KeyPair keys_;
    Signed seal_;
};

TEST_F(SealBlockTest, FindsAWholeSealOfEitherFormatAndWhereTheOriginalEnds) {
    const std::string original = "%PDF-1.4\nsome bytes\nstartxref\n123\n%%EOF\n";
    const std::string tail = sealblock::pdfTail(original);
    EXPECT_EQ(tail, "startxref\n123\n%%EOF\n");
    for (int version : {1, 2}) {
        for (const std::string& end : {tail, std::string()}) {
            // The tail is written again behind the closing line, so that PDF readers still find a
            // startxref near the end. Its offset stays right because the original's bytes are in
            // front, unmoved.
            auto found = locate(original + sealblock::make(seal_, end, version));
            EXPECT_EQ(found.kind, sealblock::Found::Kind::whole) << "format " << version;
            EXPECT_EQ(found.version, version);
            EXPECT_EQ(found.start, original.size());
            EXPECT_EQ(found.tail, end);
            EXPECT_EQ(found.seal.text, seal_.text);
            EXPECT_TRUE(found.seal.by(contexts::seal, keys_.pub));
        }
    }
    // An empty file and one that was never sealed are both "none"; "broken" is kept for files with
    // remains of a seal.
    EXPECT_EQ(locate("").kind, sealblock::Found::Kind::none);
    EXPECT_EQ(locate(original).kind, sealblock::Found::Kind::none);
}

TEST_F(SealBlockTest, HoldsNothingAParserCouldTakeForSyntaxWhateverTheTextSays) {
    const std::string syntax = "x\n1 0 obj << /Type /Page >> stream\nBT (Rent 9,900) Tj ET\nendstream endobj\n"
                               "xref 0 1 trailer << /Root 1 0 R >> startxref 9 %%EOF IEND GIF89a ; \xff\xd9";
    const Signed seal = Signed::make(contexts::seal, {{"v", 1}, {"title", syntax}}, keys_.secret);
    const std::string block = sealblock::make(seal, "");
    // The opening begins with a line feed of its own, so the mark starts a line even after an
    // original that does not end in one, such as "original" below.
    const std::string opening = "\n%TOLVANE-SEAL 2\n";
    const std::size_t closing = block.find("\n%TOLVANE-SEAL-END ");
    ASSERT_EQ(block.rfind(opening, 0), 0u);
    ASSERT_NE(closing, std::string::npos);
    const std::string between = block.substr(opening.size(), closing - opening.size());
    // Text and signature are both written as lower-case hex digits, so no word, bracket or percent
    // sign from the text can appear between the marks.
    EXPECT_EQ(between.find_first_not_of("0123456789abcdef\n"), std::string::npos) << between;
    EXPECT_EQ(std::count(between.begin(), between.end(), '\n'), 1) << "the text's line and the signature's";
    EXPECT_EQ(locate("original" + block).seal.text, seal.text);
    // Only the spelling the engine writes is read back: no upper-case digits.
    std::string upper = block;
    // Upper-cases only what lies between the marks, so that a refusal can come from nothing but
    // the digits' spelling.
    std::transform(upper.begin() + static_cast<std::ptrdiff_t>(opening.size()),
                   upper.begin() + static_cast<std::ptrdiff_t>(closing), upper.begin() + static_cast<std::ptrdiff_t>(opening.size()),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    EXPECT_EQ(locate("original" + upper).kind, sealblock::Found::Kind::broken);
}

TEST_F(SealBlockTest, TellsCutAddedAndNewerSealsApart) {
    const std::string original = "plain text\n";
    const std::string block = sealblock::make(seal_, "");
    // 17 is the length of "\n%TOLVANE-SEAL 2\n", so the shortest piece still has the whole opening
    // line. Steps of 7 then cut within the text, the signature and the closing line.
    for (std::size_t keep = 17; keep < block.size(); keep += 7) {
        auto found = locate(original + block.substr(0, keep));
        EXPECT_EQ(found.kind, sealblock::Found::Kind::broken) << "kept " << keep;
        EXPECT_EQ(found.start, original.size());
    }
    auto added = locate(original + block + "%%EOF incremental update\n");
    EXPECT_EQ(added.kind, sealblock::Found::Kind::added);
    // `end` is where the seal's own block stops, not the end of the file, so a caller can tell
    // what was added.
    EXPECT_EQ(added.end, original.size() + block.size());

    std::string longer = block;
    // Two more digits keep the hex well formed and even in number; what no longer agrees is the
    // length.
    longer.insert(40, "00");
    EXPECT_EQ(locate(original + longer).kind, sealblock::Found::Kind::broken);

    std::string newer = block;
    // The first " 2\n" is in the opening line, so only the format number changes.
    newer.replace(newer.find(" 2\n"), 3, " 3\n");
    EXPECT_EQ(locate(original + newer).kind, sealblock::Found::Kind::newer);

    // A seal of ours that does not hold together is damage, whatever newer mark follows it.
    const std::string newerOpening = "\n%TOLVANE-SEAL 3\n";
    // The first case loses the last five bytes of its closing line before the newer mark; the
    // second has the mark in the middle of its digits.
    for (const std::string& damaged : {block.substr(0, block.size() - 5) + newerOpening,
                                       block.substr(0, 40) + newerOpening + block.substr(40)}) {
        EXPECT_EQ(locate(original + damaged).kind, sealblock::Found::Kind::broken);
    }
}

TEST_F(SealBlockTest, APdfsTailIsTheStartxrefThatReadersFindInItsLast1024Bytes) {
    const std::string body = "%PDF-1.4\nobjects\n";
    // The tail comes back in one fixed form, whatever white space the file used and even if it had
    // no %%EOF. "startxref\n5\n" is 12 bytes, so the filler of 1020 - 12 puts the word exactly
    // 1,020 bytes from the end, within reach, and 1500 - 12 puts it out of reach.
    const struct {
        std::string name;
        std::string end;
        std::string tail;
    } cases[] = {
        {"at the end", body + "startxref\n123\n%%EOF\n", "startxref\n123\n%%EOF\n"},
        {"the last of two", body + "startxref\n9\n%%EOF\nstartxref 456 %%EOF\n", "startxref\n456\n%%EOF\n"},
        {"after a tab", body + "startxref\t77\r\n%%EOF", "startxref\n77\n%%EOF\n"},
        {"1,020 bytes from the end", body + "startxref\n5\n" + std::string(1020 - 12, '%'), "startxref\n5\n%%EOF\n"},
        {"1,500 bytes from the end", body + "startxref\n5\n" + std::string(1500 - 12, '%'), ""},
        {"none", body, ""},
        {"no number", body + "startxref\n%%EOF\n", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(sealblock::pdfTail(c.end), c.tail) << c.name;
}

TEST(FirstFormatTextTest, IsReadableAsPdfWhenItHoldsAnObjectATrailerOrAStartxref) {
    // The words alone are harmless: an object counts when "obj" is followed by an opening << or [,
    // a trailer when it has its dictionary, and startxref when a number follows.
    const struct {
        std::string text;
        bool readable;
    } cases[] = {
        {R"({"title":" 4 0 obj << /Length 9 >> stream x endstream endobj"})", true},
        {R"({"title":"x 12 0 obj[1]"})", true},
        {R"({"what":" trailer<</Root 9 0 R>>"})", true},
        {R"({"name":"a startxref 1234 b"})", true},
        {R"({"lines":["A stream runs past the trailer park","the object of 1 0 objection"]})", false},
        {R"({"title":"1 0 obj"})", false},
        {R"({"lines":["startxref","trailer"]})", false},
    };
    for (const auto& c : cases) EXPECT_EQ(sealblock::readableAsPdf(c.text), c.readable) << c.text;
}

TEST_F(SealBlockTest, ASealIsFoundHoweverManyBytesFollowIt) {
    const std::string original = "plain text\n";
    const std::string block = sealblock::make(seal_, "");
    const std::string cutOpening = "\n%TOLVANE-SEAL 2\nnot a seal";
    // A whole seal wins over whatever marks come later, broken or newer. The last case sets its
    // broken opening about a megabyte after the seal and another megabyte before the end, so a
    // search that looks at only one stretch of the file would miss the seal.
    const struct {
        std::string name;
        std::string after;
    } cases[] = {
        {"5 MB", std::string(5u << 20, 'x')},
        {"a broken seal after it", cutOpening},
        {"a newer seal's opening after it", "\n%TOLVANE-SEAL 3\n"},
        {"marks on each side of a piece", std::string((1u << 20) - 7, 'y') + cutOpening + std::string(1u << 20, 'z')},
    };
    for (const auto& c : cases) {
        auto found = locate(original + block + c.after);
        EXPECT_EQ(found.kind, sealblock::Found::Kind::added) << c.name;
        EXPECT_EQ(found.start, original.size()) << c.name;
        EXPECT_EQ(found.end, original.size() + block.size()) << c.name;
    }
}

TEST_F(SealBlockTest, AChangedLetterInTheTextLeavesTheSignatureFailing) {
    for (int version : {1, 2}) {
        std::string block = sealblock::make(seal_, "", version);
        // The first format holds the text as it is and the second as hex digits, so the same word
        // is looked for in two spellings.
        const std::size_t at = block.find(version == 1 ? std::string("break") : crypto::hex(std::string_view("break")));
        // Both branches make the same change, b to B: in hex that is 62 to 42, so only the first
        // digit is replaced. The length stays the same, so the block is still found whole and only
        // the signature shows the change.
        block[at] = version == 1 ? 'B' : '4';
        auto found = locate("x" + block);
        ASSERT_EQ(found.kind, sealblock::Found::Kind::whole);
        EXPECT_FALSE(found.seal.by(contexts::seal, keys_.pub));
    }
}

TEST_F(SealBlockTest, AClosingLineThatClaimsAHugeSealIsNotReadIntoMemory) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the address sanitizer needs more address space than the limit below";
#endif
    // A file of 3 GB, nearly all of it a hole, ending in a closing line that claims 2 GB of text.
    char path[] = "/tmp/corvellseal-huge-XXXXXX";
    // The file lives on as long as its descriptor is open, so nothing stays behind in /tmp even if
    // an assertion below ends the test.
    const int fd = ::mkstemp(path);
    ::unlink(path);
    const std::string closing = "\n%TOLVANE-SEAL-END 2000000000 000\n";
    // The cast comes before the shift because 3 << 30 does not fit in an int. The file is larger
    // than the 2,000,000,000 bytes claimed, so its size alone does not disprove the claim.
    const off_t size = off_t(3) << 30;
    // The hole stops short by the length of the closing line, and the write after it brings the
    // file to exactly `size`.
    ASSERT_EQ(::ftruncate(fd, size - static_cast<off_t>(closing.size())), 0);
    ASSERT_EQ(::pwrite(fd, closing.data(), closing.size(), size - static_cast<off_t>(closing.size())),
              static_cast<ssize_t>(closing.size()));
    // The memory limit would hold for the rest of the test program, so a child process takes it on
    // alone.
    const pid_t child = ::fork();
    if (child == 0) {
        // 1 GiB of address space is less than the claimed text, so allocating or mapping that much
        // fails.
        const rlimit memory{std::uint64_t(1) << 30, std::uint64_t(1) << 30};
        ::setrlimit(RLIMIT_AS, &memory);
        // The child reports by exit code: 0 for no seal found, 1 for another kind and 2 for an
        // exception such as std::bad_alloc. _exit keeps it from running the parent's exit handlers
        // or going on with the tests.
        try {
            ::_exit(sealblock::locate(fd, static_cast<std::uint64_t>(size)).kind == sealblock::Found::Kind::none ? 0 : 1);
        } catch (...) {
            ::_exit(2);
        }
    }
    int status = -1;
    ::waitpid(child, &status, 0);
    ::close(fd);
    // A child that was killed by a signal did not exit, so a crash fails here as well.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
}

}  // namespace
