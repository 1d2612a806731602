// Documents that are small as files and huge once decoded.

#include "inflating.h"
#include "pdffile.h"
#include "run.h"

#include <gtest/gtest.h>

#include <glib.h>

namespace reader::testing {
namespace {

const std::string notFollowed = "The PDF is built in a way this check will not follow.";
constexpr std::uint64_t mebibyte = 1 << 20;

std::string flateStream(const std::string& entries, const std::string& data) {
    return "<< " + entries + " /Filter /FlateDecode /Length " + std::to_string(data.size()) +
           " >>\nstream\n" + data + "\nendstream";
}

// A page whose content is the given stream object, painting what the resources name; the
// objects given are numbered from 6.
std::string onePage(const std::string& content, const std::string& resources,
                    const std::vector<std::string>& objects = {}) {
    PagesPdf document({{"", resources}});
    document.file().set(document.page(0) + 1, content);
    for (const std::string& object : objects) {
        document.file().add(object);
    }
    return document.bytes();
}

TEST(DecodedSize, AContentStreamOfAFewKilobytesThatDecodesToGigabytesIsRefused) {
    // Two gibibytes of white space, compressed twice over.
    const std::string twice = deflated(inflating(std::string(mebibyte, ' '), 2048));
    ASSERT_LT(twice.size(), 16 * 1024u);
    const std::string content = "<< /Filter [/FlateDecode /FlateDecode] /Length " +
                                std::to_string(twice.size()) + " >>\nstream\n" + twice +
                                "\nendstream";
    const Outcome outcome = readPdfWithin(onePage(content, "<< >>"), 1024 * mebibyte);
    EXPECT_EQ(outcome.status, 3);
    EXPECT_EQ(outcome.err, notFollowed);
    EXPECT_EQ(outcome.out, "");
}

// Forms of one mebibyte once decoded: the budget of 256 MiB runs over the distinct streams of
// the whole document, and a form painted again and again is decoded and counted once.
TEST(DecodedSize, DecodedContentIsBoundOverTheDistinctStreamsOfTheWholeDocument) {
    const std::string form =
        flateStream("/Type /XObject /Subtype /Form /BBox [0 0 10 10] /Resources << >>",
                    deflated(std::string(mebibyte - 5, ' ') + "3 Tr\n"));
    // Paints forms 6, 7, ... in turn, each of them times times.
    const auto painting = [&form](int forms, int times) {
        std::string content;
        std::string names;
        std::vector<std::string> objects;
        for (int f = 0; f < forms; ++f) {
            names += "/F" + std::to_string(f) + " " + std::to_string(6 + f) + " 0 R ";
            objects.push_back(form);
            for (int i = 0; i < times; ++i) {
                content += "/F" + std::to_string(f) + " Do\n";
            }
        }
        return onePage(flateStream("", deflated(content)), "<< /XObject << " + names + ">> >>",
                       objects);
    };
    const Outcome repeated = readPdfWithin(painting(1, 200), 1024 * mebibyte);
    ASSERT_EQ(repeated.status, 0) << repeated.err;
    EXPECT_EQ(repeated.json()["pages"][0]["ops"], nlohmann::json({200, 0}));

    const Outcome within = readPdfWithin(painting(255, 1), 1024 * mebibyte);
    ASSERT_EQ(within.status, 0) << within.err;
    EXPECT_EQ(within.json()["pages"][0]["ops"], nlohmann::json({255, 0}));

    const Outcome beyond = readPdfWithin(painting(257, 1), 1024 * mebibyte);
    EXPECT_EQ(beyond.status, 3);
    EXPECT_EQ(beyond.err, notFollowed);
    EXPECT_EQ(beyond.out, "");
}

// An image is decoded only as far as its size needs, and only while drawing: its stream is no
// part of the content budget, and a huge one costs no more memory than a small rendering.
TEST(DecodedSize, AnImageThatDecodesHugelyIsDrawnWithinTheMemoryBound) {
    const struct {
        const char* name;
        int side;
        std::size_t mebibytes;  // of zeros in the image's stream
    } cases[] = {
        {"a small image with two gibibytes of data", 100, 2048},
        {"an image of 20000 by 20000 points", 20000, 382},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string side = std::to_string(c.side);
        const std::string image = flateStream(
            "/Type /XObject /Subtype /Image /Width " + side + " /Height " + side +
                " /ColorSpace /DeviceGray /BitsPerComponent 8",
            inflating(std::string(mebibyte, '\0'), c.mebibytes));
        const Outcome outcome = readPdfWithin(
            onePage(flateStream("", deflated("q 612 0 0 792 0 0 cm /Im Do Q")),
                    "<< /XObject << /Im 6 0 R >> >>", {image}),
            512 * mebibyte);
        ASSERT_EQ(outcome.status, 0) << outcome.err;
        const nlohmann::json page = outcome.json()["pages"][0];
        EXPECT_EQ(page["ops"], nlohmann::json({0, 1}));
        // The black image covers the whole page.
        gsize size = 0;
        guchar* grey = g_base64_decode(page["img"].get<std::string>().c_str(), &size);
        EXPECT_TRUE(std::string(reinterpret_cast<char*>(grey), size) == std::string(96 * 128, '\0'));
        g_free(grey);
    }
}

// A PDF whose page (3) paints an image object (5) that sits in an object stream (6) that decodes
// to the object and then two gibibytes of white space; the cross-references are a stream too
// (7). Pages given before it are objects 8 onwards, with the objects they use.
std::string hugeObjectStream(const std::vector<std::string>& before = {}, int pagesBefore = 0) {
    std::string piece = "5 0 << /Type /XObject /Subtype /Image /Width 1 /Height 1 "
                        "/ColorSpace /DeviceGray /BitsPerComponent 8 /Length 1 >>";
    piece.resize(mebibyte, ' ');
    const std::string packed = deflated(inflating(piece, 2048));
    std::string kids;
    for (int i = 0; i < pagesBefore; ++i) {
        kids += std::to_string(8 + i) + " 0 R ";
    }
    const std::string bodies[] = {
        "<< /Type /Catalog /Pages 2 0 R >>",
        "<< /Type /Pages /Kids [" + kids + "3 0 R] /Count " + std::to_string(pagesBefore + 1) +
            " >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] "
        "/Resources << /XObject << /Im 5 0 R >> >> /Contents 4 0 R >>",
        "<< /Length 6 >>\nstream\n/Im Do\nendstream",
        "",
        "<< /Type /ObjStm /N 1 /First 4 /Filter [/FlateDecode /FlateDecode] /Length " +
            std::to_string(packed.size()) + " >>\nstream\n" + packed + "\nendstream",
    };
    std::string out = "%PDF-1.7\n";
    // Rows of the cross-reference stream: type (1 byte), offset or stream (4), index (1).
    std::string rows("\0\0\0\0\0\0", 6);
    const auto row = [&rows](char type, std::size_t field, char index) {
        rows += type;
        for (int shift = 24; shift >= 0; shift -= 8) {
            rows += static_cast<char>((field >> shift) & 0xff);
        }
        rows += index;
    };
    for (int number = 1; number <= 6; ++number) {
        if (number == 5) {
            row(2, 6, 0);
            continue;
        }
        row(1, out.size(), 0);
        out += std::to_string(number) + " 0 obj\n" + bodies[number - 1] + "\nendobj\n";
    }
    std::vector<std::size_t> offsets;
    for (std::size_t i = 0; i < before.size(); ++i) {
        offsets.push_back(out.size());
        out += std::to_string(8 + i) + " 0 obj\n" + before[i] + "\nendobj\n";
    }
    const std::size_t xref = out.size();
    row(1, xref, 0);
    for (const std::size_t offset : offsets) {
        row(1, offset, 0);
    }
    out += "7 0 obj\n<< /Type /XRef /Size " + std::to_string(8 + before.size()) +
           " /W [1 4 1] /Root 1 0 R /Length " + std::to_string(rows.size()) + " >>\nstream\n" +
           rows + "\nendstream\nendobj\n" + "startxref\n" + std::to_string(xref) + "\n%%EOF\n";
    return out;
}

// The second reader holds a whole object stream in memory: beyond the bound the document is
// refused, where it would otherwise hold gigabytes for a file of a few kilobytes.
TEST(DecodedSize, AnObjectStreamThatDecodesToGigabytesIsRefused) {
    const std::string document = hugeObjectStream();
    ASSERT_LT(document.size(), 64 * 1024u);
    const Outcome outcome = readPdfWithin(document, 4096 * mebibyte);
    EXPECT_EQ(outcome.status, 3);
    EXPECT_EQ(outcome.err, notFollowed);
    EXPECT_EQ(outcome.out, "");
}

// A TrueType font (object number first) whose program (first + 2) decodes to the given number of
// mebibytes of zeros, and its descriptor (first + 1).
std::vector<std::string> hugeFont(int first, std::size_t mebibytes) {
    return {"<< /Type /Font /Subtype /TrueType /BaseFont /Huge /FirstChar 32 /LastChar 32 "
            "/Widths [500] /FontDescriptor " + std::to_string(first + 1) + " 0 R >>",
            "<< /Type /FontDescriptor /FontName /Huge /Flags 32 /FontBBox [0 0 1000 1000] "
            "/ItalicAngle 0 /Ascent 800 /Descent -200 /CapHeight 700 /StemV 80 /FontFile2 " +
                std::to_string(first + 2) + " 0 R >>",
            flateStream("/Length1 1000", inflating(std::string(mebibyte, '\0'), mebibytes))};
}

// The content scan runs ahead of the pages' own checks, but never onto a page that a reading in
// order does not reach: a bad media box on the page before the huge object stream wins.
TEST(DecodedSize, AHugeObjectStreamAfterABadMediaBoxIsNeverReached) {
    // The bad page loads slowly, so that the scan would be far ahead of its check.
    std::string annotations;
    for (int i = 0; i < 4000; ++i) {
        annotations += "9 0 R ";
    }
    const std::string document = hugeObjectStream(
        {"<< /Type /Page /Parent 2 0 R /MediaBox [0 0 0.5 792] /Annots [" + annotations + "] >>",
         "<< /Type /Annot /Subtype /Square /Rect [0 0 1 1] >>"},
        1);
    const Outcome outcome = readPdfWithin(document, 4096 * mebibyte);
    EXPECT_EQ(outcome.status, 2);
    EXPECT_EQ(outcome.err, "");
    EXPECT_EQ(outcome.out, "");
}

// MuPDF reads a whole embedded font into memory: one that decodes to gigabytes ends the reading
// with the sentence once MuPDF's memory passes its bound.
TEST(DecodedSize, AFontThatDecodesToGigabytesIsRefused) {
    // Three gibibytes, compressed once: MuPDF gives up on its own on data compressed twice over.
    const Outcome outcome = readPdfWithin(
        onePage(flateStream("", deflated("BT /Huge 12 Tf 72 700 Td (Hello) Tj ET")),
                "<< /Font << /Huge 6 0 R >> >>", hugeFont(6, 3072)),
        4096 * mebibyte);
    EXPECT_EQ(outcome.status, 3);
    EXPECT_EQ(outcome.err, notFollowed);
    EXPECT_EQ(outcome.out, "");
}

// Each page loads a font of 400 MiB: one thread holds one at a time, well within the bound, but
// threads that each hold one at once would pass it. The reading is that of one thread.
TEST(DecodedSize, PagesThatTogetherWouldPassTheMemoryBoundAreReadAsOneThreadReadsThem) {
    constexpr int count = 16;
    const std::string font = std::to_string(4 + 2 * count) + " 0 R";
    PagesPdf document(std::vector<PageSpec>(
        count, PageSpec{"BT /Huge 12 Tf 72 700 Td (Hello) Tj ET", "<< /Font << /Huge " + font +
                                                                      " >> >>"}));
    for (const std::string& object : hugeFont(4 + 2 * count, 400)) {
        document.file().add(object);
    }
    const Outcome outcome = readPdf(document.bytes());
    ASSERT_EQ(outcome.status, 0) << outcome.err;
    EXPECT_EQ(outcome.json()["pages"].size(), static_cast<std::size_t>(count));
}

}  // namespace
}  // namespace reader::testing
