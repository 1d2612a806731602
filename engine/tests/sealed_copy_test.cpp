// What a sealed copy shows: never anything but what its original shows, whatever the original's
// author put into it, and whatever is done to the bytes after its seal.
#include "harness.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <unistd.h>

namespace {

using nlohmann::json;
namespace fs = std::filesystem;

std::string pdfString(const std::string& text) {
    std::string out;
    for (char c : text) {
        if (c == '(' || c == ')' || c == '\\') out += '\\';
        out += c;
    }
    return "(" + out + ")";
}

std::string page(const std::string& rent) { return "BT /F1 18 Tf 20 100 Td (Monthly rent: " + rent + ") Tj ET"; }

std::string stream(const std::string& content) {
    return "<< /Length " + std::to_string(content.size()) + " >>\nstream\n" + content + "\nendstream";
}

// A one-page lease whose page says its rent, with a cross-reference table that is right, or
// broken so that readers rebuild it by looking for objects, and a title of the caller's choosing;
// `before` comes before its header, `later` after its objects and `after` after its end.
std::string lease(const std::string& rent, const std::string& title, bool brokenTable, const std::string& before = "",
                  const std::string& later = "", const std::string& after = "") {
    const std::vector<std::string> objects = {
        "<< /Type /Catalog /Pages 2 0 R >>",
        "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 300 200] /Contents 4 0 R /Resources << /Font << /F1 5 0 R >> >> >>",
        stream(page(rent)),
        "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>",
        "<< /Title " + pdfString(title) + " >>",
    };
    std::string pdf = before + "%PDF-1.4\n";
    std::vector<std::size_t> offsets;
    for (std::size_t i = 0; i < objects.size(); ++i) {
        offsets.push_back(pdf.size());
        pdf += std::to_string(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
    }
    pdf += later;
    const std::size_t table = pdf.size();
    pdf += "xref\n0 7\n0000000000 65535 f \n";
    for (std::size_t offset : offsets) {
        char entry[32];
        std::snprintf(entry, sizeof entry, "%010zu 00000 n \n", brokenTable ? 1 : offset);
        pdf += entry;
    }
    return pdf + "trailer\n<< /Size 7 /Root 1 0 R /Info 6 0 R >>\nstartxref\n" + std::to_string(table) + "\n%%EOF\n" +
           after;
}

// What a program prints about a file, with its messages left out.
std::string printed(const std::string& command) {
    FILE* pipe = ::popen((command + " 2>/dev/null").c_str(), "r");
    std::string out;
    char buffer[65536];
    while (std::size_t n = std::fread(buffer, 1, sizeof buffer, pipe)) out.append(buffer, n);
    ::pclose(pipe);
    return out;
}

// An incremental update that gives the page another rent, for a file whose first `at` bytes come
// before it and whose last table is at `previous`.
std::string rentUpdate(std::size_t at, std::size_t previous, const std::string& rent) {
    std::string update = "\n4 0 obj\n" + stream(page(rent)) + "\nendobj\n";
    const std::size_t table = at + update.size();
    char entry[32];
    std::snprintf(entry, sizeof entry, "%010zu 00000 n \n", at + 1);
    return update + "xref\n0 1\n0000000000 65535 f \n4 1\n" + entry + "trailer\n<< /Size 7 /Root 1 0 R /Prev " +
           std::to_string(previous) + " >>\nstartxref\n" + std::to_string(table) + "\n%%EOF\n";
}

class SealedCopyTest : public ::testing::Test {
protected:
    void SetUp() override { company_.join(mac_); }

    // The lines that the reader finds on the file's pages, read whole.
    std::vector<std::string> linesOf(const std::string& path) {
        const std::string command = "'" + mac_.helpers() + "/corvellseal-reader' pdf '" + path + "' " +
                                    std::to_string(fs::file_size(path));
        FILE* pipe = ::popen(command.c_str(), "r");
        std::string out;
        char buffer[65536];
        while (std::size_t n = std::fread(buffer, 1, sizeof buffer, pipe)) out.append(buffer, n);
        ::pclose(pipe);
        std::vector<std::string> lines;
        const json read = json::parse(out, nullptr, false);
        for (const auto& shown : read.value("pages", json::array())) {
            for (const auto& line : shown.value("lines", json::array())) lines.push_back(line.value("t", ""));
        }
        return lines;
    }

    static bool mentions(const json& answer, const std::string& words) {
        return answer.value("content", json::object()).value("where", json::array()).dump().find(words) !=
               std::string::npos;
    }

    Company company_;
    Mac mac_{Mac::Reader::real};
};

TEST_F(SealedCopyTest, ATitleHoldingAPdfObjectNeverMakesTheSealedCopyShowOtherWords) {
    // A repairing reader that met the title's text after the original's end would take it for a
    // later, winning definition of the page. No line ends, which the seal's text would escape.
    const std::string content = page("9,900");
    const std::string later =
        " 4 0 obj << /Length " + std::to_string(content.size()) + " >> stream " + content + " endstream endobj";
    const std::string original = mac_.write("attack/lease.pdf", lease("1,200", later, true));
    ASSERT_EQ(linesOf(original), std::vector<std::string>{"Monthly rent: 1,200"});

    const json record = mac_.sealOne(original);
    ASSERT_EQ(record["ok"], true) << record.dump();
    const std::string copy = record["out"];
    EXPECT_EQ(linesOf(copy), std::vector<std::string>{"Monthly rent: 1,200"});
    EXPECT_EQ(mac_.checkOne(copy)["status"], "VERIFIED");

    // The same copy as engines sealed it in the first format, which held the title as it is.
    const std::string older = mac_.write("attack/lease as sealed before.pdf", sealedBefore(mac_, mac_.read(copy)));
    ASSERT_EQ(linesOf(older), std::vector<std::string>{"Monthly rent: 9,900"}) << "the attack holds on that format";
    const json answer = mac_.checkOne(older);
    EXPECT_EQ(answer["status"], "CHANGED") << answer.dump();
    EXPECT_FALSE(sound(answer) && answer["ok"] == true);
    EXPECT_TRUE(mentions(answer, "Monthly rent: 9,900")) << answer.dump();
}

TEST_F(SealedCopyTest, SealsOfTheFirstFormatStillCheck) {
    const std::string text = mac_.sealOne(mac_.write("old/note.txt", "A note.\n")).value("out", "");
    const std::string pdf = mac_.sealOne(mac_.write("old/lease.pdf", lease("1,200", "Lease", false))).value("out", "");
    for (const std::string& sealed : {text, pdf}) {
        const json answer = mac_.checkOne(mac_.write("old/first " + fs::path(sealed).filename().string(),
                                                     sealedBefore(mac_, mac_.read(sealed))));
        EXPECT_EQ(answer["status"], "VERIFIED") << answer.dump();
        EXPECT_NE(answer.value("more", json::array()).dump().find(R"(["Seal format","1"])"), std::string::npos);
    }
}

TEST_F(SealedCopyTest, ASealOfTheFirstFormatWhoseTextAPdfReaderTakesForObjectsIsNotVerified) {
    // A later catalog in the title: the pages stay the same, but a reader that met it after the
    // original's end would offer an attachment that the sealer never saw.
    const std::string catalog = " 1 0 obj << /Type /Catalog /Pages 2 0 R /Names << /EmbeddedFiles << /Names "
                                "[(pay.txt) 7 0 R] >> >> >> endobj 7 0 obj << /Type /Filespec /F (pay.txt) >> endobj";
    const json record = mac_.sealOne(mac_.write("catalog/lease.pdf", lease("1,200", catalog, true)));
    ASSERT_EQ(record["ok"], true) << record.dump();
    const std::string copy = mac_.read(record["out"]);
    ASSERT_EQ(mac_.checkOne(record["out"])["status"], "VERIFIED");

    const struct {
        std::string name;
        std::string bytes;
        std::string status;
    } cases[] = {
        {"a seal of today written again in the first format", inFirstFormat(copy), "BAD_SIGNATURE"},
        {"a seal of the first format as engines made it", sealedBefore(mac_, copy), "UNCONFIRMED"},
    };
    for (const auto& c : cases) {
        const std::string path = mac_.write("catalog/" + c.name + ".pdf", c.bytes);
        ASSERT_NE(printed("mutool show '" + path + "' 1").find("/EmbeddedFiles"), std::string::npos)
            << "the attack holds: " << c.name;
        ASSERT_EQ(linesOf(path), std::vector<std::string>{"Monthly rent: 1,200"}) << c.name;
        const json answer = mac_.checkOne(path);
        EXPECT_EQ(answer["status"], c.status) << c.name << ": " << answer.dump();
        EXPECT_TRUE(sound(answer)) << c.name;
    }
}

TEST_F(SealedCopyTest, APdfReadByTheStartxrefNearItsEndShowsTheSameOnceSealed) {
    // Each lease holds a later page that readers meet only when they rebuild its table, and they
    // do so when they find no "startxref" in its last 1,024 bytes.
    const std::string later = "4 0 obj\n" + stream(page("9,900")) + "\nendobj\n";
    const std::string farEnd = "%" + std::string(1500, 'x') + "\n";
    // One of a megabyte and a little more, read in pieces of a megabyte, so that it ends in a short one.
    const std::size_t megabyte = 1u << 20;
    const std::size_t rest = lease("1,200", "Lease", false, "", later, farEnd).size();
    const std::string filler = "%" + std::string((2 * megabyte + 600 - rest - 2) % megabyte, 'x') + "\n";
    const struct {
        std::string name;
        std::string bytes;
    } cases[] = {
        {"a header more than 1,024 bytes into the file", lease("1,200", "Lease", false, farEnd, later)},
        {"a last startxref 1,500 bytes from the end", lease("1,200", "Lease", false, "", later + filler, farEnd)},
    };
    for (const auto& c : cases) {
        const std::string original = mac_.write("reach/" + c.name + ".pdf", c.bytes);
        const json record = mac_.sealOne(original);
        ASSERT_EQ(record["ok"], true) << c.name << ": " << record.dump();
        const std::string copy = record["out"];
        // Another reader than the one the engine uses, which finds the end where most readers do.
        const std::string page = "qpdf --show-object=4 --filtered-stream-data '";
        EXPECT_EQ(printed(page + copy + "'"), printed(page + original + "'")) << c.name;
        EXPECT_EQ(linesOf(copy), linesOf(original)) << c.name;
        EXPECT_EQ(mac_.checkOne(copy)["status"], "VERIFIED") << c.name;
    }
}

TEST_F(SealedCopyTest, WhatIsAddedAfterTheSealIsExplainedFromWhatTheWholeFileShows) {
    const std::string copy = mac_.read(mac_.sealOne(mac_.write("after/lease.pdf", lease("1,200", "Lease", false)))["out"]);
    const std::string original = lease("1,200", "Lease", false);
    const std::size_t table = original.rfind("xref\n");

    // An update after the seal, and one in the place of the PDF's last lines after the seal.
    const std::string appended = copy + rentUpdate(copy.size(), table, "9,900");
    const std::size_t tailAt = copy.find('\n', copy.rfind("\n%TOLVANE-SEAL-END ") + 1) + 1;
    std::string inTail = copy.substr(0, tailAt);
    const std::string update = rentUpdate(tailAt, table, "9,900");
    inTail.replace(inTail.size() - 4, 3, std::string(3 - std::to_string(update.size()).size(), '0') +
                                             std::to_string(update.size()));
    inTail += update;

    for (const auto& [name, bytes] : {std::pair{"appended", appended}, {"in its last lines", inTail}}) {
        const std::string path = mac_.write(std::string("after/") + name + ".pdf", bytes);
        ASSERT_EQ(linesOf(path), std::vector<std::string>{"Monthly rent: 9,900"}) << name;
        const json answer = mac_.checkOne(path);
        EXPECT_EQ(answer["status"], "CHANGED") << name;
        EXPECT_EQ(answer["content"]["headline"], "One line reads differently") << name << ": " << answer.dump();
        EXPECT_TRUE(mentions(answer, "Monthly rent: 9,900")) << name;
    }
}

}  // namespace
