// Files of a few kilobytes built to hold a reading for minutes or to take gigabytes: each ends
// with a status of the reader's own and, when refused, the one sentence, after a bounded amount
// of work and memory. Real documents that repeat what they paint still read.

#include "inflating.h"
#include "pdffile.h"
#include "run.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace reader::testing {
namespace {

const std::string notFollowed = "The PDF is built in a way this check will not follow.";

std::string flate(const std::string& entries, const std::string& data) {
    const std::string packed = deflated(data);
    return "<< " + entries + " /Filter /FlateDecode /Length " + std::to_string(packed.size()) +
           " >>\nstream\n" + packed + "\nendstream";
}

std::string raw(const std::string& entries, const std::string& data) {
    return "<< " + entries + " /Length " + std::to_string(data.size()) + " >>\nstream\n" + data +
           "\nendstream";
}

std::string repeated(const std::string& text, int times) {
    std::string out;
    out.reserve(text.size() * static_cast<std::size_t>(times));
    for (int i = 0; i < times; ++i) out += text;
    return out;
}

// One page (object 4) whose content and further objects (from 6) are given.
std::string onePage(const std::string& content, const std::string& resources,
                    const std::vector<std::string>& objects = {}, const std::string& pageExtra = "") {
    PageSpec page{"", resources};
    page.extra = pageExtra;
    PagesPdf document({page});
    document.file().set(document.page(0) + 1, flate("", content));
    for (const std::string& object : objects) document.file().add(object);
    return document.bytes();
}

std::string be32(std::uint32_t value) {
    return {static_cast<char>(value >> 24), static_cast<char>(value >> 16), static_cast<char>(value >> 8),
            static_cast<char>(value)};
}

std::string be16(std::uint16_t value) { return {static_cast<char>(value >> 8), static_cast<char>(value)}; }

std::string marker(int code, const std::string& body) {
    return std::string{'\xff', static_cast<char>(code)} + be16(static_cast<std::uint16_t>(body.size() + 2)) + body;
}

// A JPEG 2000 code stream of one grey tile of side × side pixels whose packets are all empty: a
// few dozen bytes that a decoder must give side × side samples for.
std::string jpx(std::uint32_t side) {
    std::string out = "\xff\x4f";
    out += marker(0x51, be16(0) + be32(side) + be32(side) + be32(0) + be32(0) + be32(side) + be32(side) +
                            be32(0) + be32(0) + be16(1) + std::string("\x07\x01\x01", 3));
    out += marker(0x52, std::string("\x00\x00", 2) + be16(1) + std::string("\x00\x05\x04\x04\x00\x01", 6));
    out += marker(0x5c, "\x40" + std::string(16, '\x48'));
    const std::string packets(9, '\0');
    out += marker(0x90, be16(0) + be32(static_cast<std::uint32_t>(14 + packets.size())) + std::string("\x00\x01", 2));
    out += "\xff\x93" + packets + "\xff\xd9";
    return out;
}

std::string jpxImage(std::uint32_t side) {
    const std::string number = std::to_string(side);
    return raw("/Type /XObject /Subtype /Image /Width " + number + " /Height " + number + " /Filter /JPXDecode",
               jpx(side));
}

// A JBIG2 page of side × side with one generic region over all of it.
std::string jbig2(std::uint32_t side) {
    const auto segment = [](std::uint32_t number, int type, const std::string& data) {
        return be32(number) + static_cast<char>(type) + std::string("\x00\x01", 2) +
               be32(static_cast<std::uint32_t>(data.size())) + data;
    };
    const std::string page = be32(side) + be32(side) + be32(0) + be32(0) + std::string(3, '\0');
    const std::string region = be32(side) + be32(side) + be32(0) + be32(0) + std::string(2, '\0') +
                               std::string("\x03\xff\xfd\xff\x02\xfe\xfe\xfe", 8) + std::string(16, '\0');
    return segment(0, 48, page) + segment(1, 38, region);
}

// Forms (objects 6 to 6 + levels - 1), each painting the next `times` times, the last a square.
std::vector<std::string> fannedForms(int levels, int times, const std::string& entries) {
    std::vector<std::string> forms;
    for (int level = 0; level < levels; ++level) {
        const std::string painted =
            level + 1 < levels ? "/X" + std::to_string(level + 1) + " Do\n" : std::string("0 0 1 1 re f\n");
        forms.push_back(flate("/Type /XObject /Subtype /Form /BBox [0 0 612 792] " + entries, repeated(painted, times)));
    }
    return forms;
}

std::string formNames(int levels) {
    std::string names = "<< /XObject << ";
    for (int level = 0; level < levels; ++level) {
        names += "/X" + std::to_string(level) + " " + std::to_string(6 + level) + " 0 R ";
    }
    return names + ">> >>";
}

// A letterhead of a thousand small marks and a few lines of text, painted on every page.
std::string letterhead(int pages) {
    std::string marks;
    for (int i = 0; i < 1000; ++i) {
        marks += std::to_string(20 + i % 500) + " " + std::to_string(700 + i / 500 * 8) + " 3 3 re f\n";
    }
    const std::string form =
        flate("/Type /XObject /Subtype /Form /BBox [0 0 612 792] /Resources << /Font << /F1 3 0 R >> >>",
              marks + "BT /F1 9 Tf 20 760 Td (Practice Lettings, 1 High Street) Tj ET\n");
    // The pages and their contents are objects 4 onwards, two for each page; the form follows.
    const std::string number = std::to_string(4 + 2 * pages);
    std::vector<PageSpec> specs(static_cast<std::size_t>(pages),
                                PageSpec{"/L Do BT /F1 12 Tf 72 600 Td (Rent due) Tj ET",
                                         "<< /Font << /F1 3 0 R >> /XObject << /L " + number + " 0 R >> >>"});
    PagesPdf document(specs);
    EXPECT_EQ(document.file().add(form), 4 + 2 * pages);
    return document.bytes();
}

// A stream of the entries whose data decodes to mebibytes of white space.
std::string spaces(const std::string& entries, std::size_t mebibytes) {
    const std::string packed = inflating(std::string(1 << 20, ' '), mebibytes);
    return "<< " + entries + " /Filter /FlateDecode /Length " + std::to_string(packed.size()) + " >>\nstream\n" +
           packed + "\nendstream";
}

std::string references(int number, int times) { return repeated(std::to_string(number) + " 0 R ", times); }

const std::string formEntries = "/Type /XObject /Subtype /Form /BBox [0 0 612 792] ";

// Fonts 8 onwards, each of the kind, sharing the descriptor (object 7) of one font file (6).
std::string fontsSharingOneFile(const std::string& kind, const std::string& file, int count) {
    std::vector<std::string> objects{
        spaces("", 256),
        "<< /Type /FontDescriptor /FontName /X /Flags 32 /FontBBox [0 0 1000 1000] /ItalicAngle 0 /Ascent 800 "
        "/Descent -200 /CapHeight 700 /StemV 80 /" + file + " 6 0 R >>"};
    std::string names;
    std::string content = "BT 72 700 Td ";
    for (int i = 0; i < count; ++i) {
        objects.push_back("<< /Type /Font /Subtype /" + kind + " /BaseFont /X" + std::to_string(i) +
                          " /FirstChar 32 /LastChar 126 /Widths [" + repeated("500 ", 95) + "] /FontDescriptor 7 0 R >>");
        names += "/G" + std::to_string(i) + " " + std::to_string(8 + i) + " 0 R ";
        content += "/G" + std::to_string(i) + " 12 Tf (Pay) Tj ";
    }
    return onePage(content + "ET", "<< /Font << " + names + ">> >>", objects);
}

// A shading (object 6) painted times times.
std::string shadingPainted(const std::string& shading, int times) {
    return onePage(repeated("/S sh\n", times), "<< /Shading << /S 6 0 R >> >>", {shading});
}

std::string mesh(int type, const std::string& piece, std::size_t count) {
    const std::string packed = inflating(piece, count);
    return "<< /ShadingType " + std::to_string(type) +
           " /ColorSpace /DeviceGray /BitsPerCoordinate 32 /BitsPerComponent 8 /BitsPerFlag 8 "
           "/Decode [0 612 0 792 0 1] /Filter /FlateDecode /Length " + std::to_string(packed.size()) +
           " >>\nstream\n" + packed + "\nendstream";
}

// A PostScript calculator function of the given number of operators.
std::string calculator(const std::string& domain, int operators) {
    return flate("/FunctionType 4 /Domain [" + domain + "] /Range [0 1]", "{ " + repeated("dup pop ", operators / 2) + "}");
}

struct Shape final {
    const char* name;
    std::function<std::string()> bytes;
    int status;            // -1: any of the reader's own, 0, 2 or 3
    bool needsTheBound;    // only where the process's memory is bounded (not under AddressSanitizer)
};

TEST(Bounds, EveryHostileShapeEndsWithItsStatusAndSentence) {
    const std::vector<Shape> shapes = {
        {"a JPEG 2000 image that claims 60000 by 60000",
         [] { return onePage("q 100 0 0 100 0 0 cm /Im Do Q", "<< /XObject << /Im 6 0 R >> >>", {jpxImage(60000)}); },
         3, true},
        {"three pages of 20000 by 20000 JPEG 2000",
         [] {
             return onePage("q 100 0 0 100 0 0 cm /Im Do Q /Im Do /Im Do", "<< /XObject << /Im 6 0 R >> >>",
                            {jpxImage(20000)});
         },
         3, true},
        {"a JBIG2 region of 100000 by 100000",
         [] {
             return onePage("q 100 0 0 100 0 0 cm /Im Do Q", "<< /XObject << /Im 6 0 R >> >>",
                            {raw("/Type /XObject /Subtype /Image /Width 100000 /Height 100000 /ColorSpace "
                                 "/DeviceGray /BitsPerComponent 1 /Filter /JBIG2Decode",
                                 jbig2(100000))});
         },
         -1, false},
        {"a million strokes", [] { return onePage(repeated("0 0 m 612 792 l 0 792 l 612 0 l h S\n", 1000000), "<< >>"); },
         3, false},
        {"a million fills of the whole page", [] { return onePage(repeated("0 0 612 792 re f\n", 1000000), "<< >>"); }, 3,
         false},
        {"a run of text of twenty million glyphs",
         [] {
             return onePage("BT /F1 12 Tf 72 700 Td " + repeated("(Hello world, hello world) Tj\n", 800000) + "ET",
                            "<< /Font << /F1 3 0 R >> >>");
         },
         3, false},
        {"forms without resources fanned out forty ways four deep",
         [] { return onePage("/X0 Do", formNames(4), fannedForms(4, 40, "")); }, 3, false},
        {"forms fanned out from an annotation's appearance",
         [] {
             std::vector<std::string> objects = fannedForms(4, 40, "/Resources " + formNames(4));
             objects.push_back("<< /Type /Annot /Subtype /Square /Rect [0 0 612 792] /AP << /N 6 0 R >> >>");
             return onePage("", "<< >>", objects, "/Annots [10 0 R]");
         },
         3, false},
        {"a tiling pattern of cells a hundredth of a point wide",
         [] {
             return onePage("/Pattern cs /P0 scn 0 0 612 792 re f", "<< /Pattern << /P0 6 0 R >> >>",
                            {raw("/Type /Pattern /PatternType 1 /PaintType 1 /TilingType 1 /BBox [0 0 0.01 0.01] "
                                 "/XStep 0.01 /YStep 0.01",
                                 "0 0 0.005 0.005 re f")});
         },
         3, false},
        {"Type 3 glyphs that paint forms fanned out a hundred ways three deep",
         [] {
             std::vector<std::string> objects = fannedForms(3, 100, "");
             objects.push_back(
                 "<< /Type /Font /Subtype /Type3 /FontBBox [0 0 1000 1000] /FontMatrix [0.001 0 0 0.001 0 0] "
                 "/CharProcs << /a 10 0 R >> /Encoding << /Type /Encoding /Differences [97 /a] >> /FirstChar 97 "
                 "/LastChar 97 /Widths [1000] /Resources " + formNames(3) + " >>");
             objects.push_back(raw("", "1000 0 0 0 1000 1000 d1\n/X0 Do"));
             return onePage("BT /T3 12 Tf 72 700 Td (aaaa) Tj ET", "<< /Font << /T3 9 0 R >> >>", objects);
         },
         3, false},
        {"a JPEG image of six hundred scans",
         [] {
             // Each scan header names one component and the whole spectrum; the coded data is empty.
             const std::string scan = marker(0xda, std::string("\x01\x01\x00\x00\x3f\x00", 6));
             return onePage("q 100 0 0 100 0 0 cm /Im Do Q", "<< /XObject << /Im 6 0 R >> >>",
                            {raw("/Type /XObject /Subtype /Image /Width 64 /Height 64 /ColorSpace /DeviceGray "
                                 "/BitsPerComponent 8 /Filter /DCTDecode",
                                 "\xff\xd8" + repeated(scan, 600) + "\xff\xd9")});
         },
         3, false},
        {"an appearance of 64 MiB of white space shared by 5000 annotations",
         [] {
             return onePage("", "<< >>",
                            {spaces(formEntries + "/Resources << >>", 64),
                             "<< /Type /Annot /Subtype /Square /Rect [0 0 612 792] /AP << /N 6 0 R >> >>"},
                            "/Annots [" + references(7, 5000) + "]");
         },
         3, false},
        {"a soft mask of 4 MiB of white space under 20000 fills",
         [] {
             return onePage("/G gs\n" + repeated("0 0 10 10 re f\n", 20000),
                            "<< /ExtGState << /G << /SMask << /S /Luminosity /G 6 0 R >> >> >> >>",
                            {spaces(formEntries + "/Group << /S /Transparency >> /Resources << >>", 4)});
         },
         3, false},
        {"a tiling pattern of 64 MiB of white space filled 200 times",
         [] {
             return onePage("/Pattern cs /P0 scn\n" + repeated("0 0 10 10 re f\n", 200), "<< /Pattern << /P0 6 0 R >> >>",
                            {spaces("/Type /Pattern /PatternType 1 /PaintType 1 /TilingType 1 /BBox [0 0 612 792] "
                                    "/XStep 612 /YStep 792 /Resources << >>",
                                    64)});
         },
         3, false},
        {"five hundred TrueType fonts sharing a font file of 256 MiB",
         [] { return fontsSharingOneFile("TrueType", "FontFile2", 500); }, 3, false},
        {"five hundred Type 1 fonts sharing a font file of 256 MiB",
         [] { return fontsSharingOneFile("Type1", "FontFile", 500); }, 3, false},
        {"three hundred fonts sharing a character map of 512 MiB",
         [] {
             std::vector<std::string> objects{spaces("/Type /CMap /CMapName /X /CIDSystemInfo << /Registry (A) "
                                                     "/Ordering (B) /Supplement 0 >>",
                                                     512)};
             std::string names;
             std::string content = "BT 72 700 Td ";
             for (int i = 0; i < 300; ++i) {
                 objects.push_back("<< /Type /Font /Subtype /Type0 /BaseFont /X /Encoding 6 0 R /DescendantFonts [<< "
                                   "/Type /Font /Subtype /CIDFontType2 /BaseFont /X /CIDSystemInfo << /Registry (A) "
                                   "/Ordering (B) /Supplement 0 >> >>] /ToUnicode 6 0 R >>");
                 names += "/G" + std::to_string(i) + " " + std::to_string(7 + i) + " 0 R ";
                 content += "/G" + std::to_string(i) + " 12 Tf <0041> Tj ";
             }
             return onePage(content + "ET", "<< /Font << " + names + ">> >>", objects);
         },
         3, false},
        {"a mesh of 400000 triangles painted 500 times",
         [] {
             const std::string corners("\0\0\0\0\0\0\0\0\0\xff\0\xff\xff\0\0\0\0\0\xff\x80\0\0\0\xff\xff\0\0\xff\0\0", 30);
             return shadingPainted(mesh(4, corners, 400000), 500);
         },
         3, false},
        {"100000 Coons patches painted 200 times",
         [] {
             std::string patch(1, '\0');
             for (int i = 0; i < 12; ++i) {
                 patch += be32(static_cast<std::uint32_t>(i) * 37u) + be32(static_cast<std::uint32_t>(i) * 91u);
             }
             return shadingPainted(mesh(6, patch + "\x80\x40\x20\xff", 100000), 200);
         },
         3, false},
        {"a function-based shading whose function runs a million operators",
         [] {
             return onePage("/S sh", "<< /Shading << /S 6 0 R >> >>",
                            {"<< /ShadingType 1 /ColorSpace /DeviceGray /Domain [0 1 0 1] /Function 7 0 R >>",
                             calculator("0 1 0 1", 1000000)});
         },
         3, false},
        {"two thousand axial shadings sharing a function of 200000 operators",
         [] {
             std::vector<std::string> objects{calculator("0 1", 200000)};
             std::string names;
             std::string content;
             for (int i = 0; i < 2000; ++i) {
                 objects.push_back("<< /ShadingType 2 /ColorSpace /DeviceGray /Coords [0 0 612 0] /Function 6 0 R >>");
                 names += "/S" + std::to_string(i) + " " + std::to_string(7 + i) + " 0 R ";
                 content += "/S" + std::to_string(i) + " sh\n";
             }
             return onePage(content, "<< /Shading << " + names + ">> >>", objects);
         },
         3, false},
        {"resources of 300000 names in falling order",
         [] {
             std::string names;
             for (int i = 299999; i >= 0; --i) {
                 const std::string digits = std::to_string(i);
                 names += "/K" + std::string(6 - digits.size(), '0') + digits + " 6 0 R ";
             }
             return onePage("/K000000 Do", "<< /XObject << " + names + ">> >>",
                            {raw(formEntries + "/Resources << >>", "0 0 1 1 re f")});
         },
         3, false},
        {"a one-mebibyte form painted a thousand times",
         [] {
             const std::string form = flate("/Type /XObject /Subtype /Form /BBox [0 0 10 10] /Resources << >>",
                                            std::string((1 << 20) - 8, ' ') + "0 0 m S\n");
             return onePage(repeated("/F Do\n", 1000), "<< /XObject << /F 6 0 R >> >>", {form});
         },
         3, false},
    };
    for (const Shape& shape : shapes) {
        SCOPED_TRACE(shape.name);
#if defined(__SANITIZE_ADDRESS__)
        if (shape.needsTheBound) continue;
#endif
        const Outcome outcome = readPdf(shape.bytes());
        if (shape.status < 0) {
            EXPECT_TRUE(outcome.status == 0 || outcome.status == 2 || outcome.status == 3) << outcome.status;
        } else {
            EXPECT_EQ(outcome.status, shape.status);
        }
        if (outcome.status == 3) {
            EXPECT_EQ(outcome.err, notFollowed);
        }
        if (outcome.status != 0) {
            EXPECT_EQ(outcome.out, "");
        }
    }
}

// Every annotation of every page shares one appearance dictionary of 200000 states: each is
// walked once for the document, not once for each annotation of each page. The states come in
// the order MuPDF keeps them in, which costs its parser nothing.
TEST(Bounds, AnAppearanceSharedByEveryAnnotationOfEveryPageIsRead) {
    constexpr int pages = 300;
    const int form = 4 + 2 * pages;
    std::string states;
    for (int i = 0; i < 200000; ++i) {
        const std::string digits = std::to_string(i);
        states += "/s" + std::string(6 - digits.size(), '0') + digits + " " + std::to_string(form) + " 0 R ";
    }
    PageSpec page{"BT /F1 12 Tf 72 700 Td (Rent due) Tj ET"};
    page.extra = "/Annots " + std::to_string(form + 2) + " 0 R";
    PagesPdf document(std::vector<PageSpec>(pages, page));
    document.file().add(raw(formEntries + "/Resources << >>", "0 0 1 1 re f"));
    document.file().add("<< " + states + ">>");
    document.file().add("[" + repeated("<< /Type /Annot /Subtype /Square /Rect [0 0 10 10] /AS /s000001 /AP << /N " +
                                           std::to_string(form + 1) + " 0 R /D " + std::to_string(form + 1) +
                                           " 0 R >> >> ",
                                       16) +
                        "]");
    const Outcome outcome = readPdf(document.bytes());
    ASSERT_EQ(outcome.status, 0) << outcome.err;
    EXPECT_EQ(outcome.json()["pages"].size(), static_cast<std::size_t>(pages));
}

TEST(Bounds, ALetterheadPaintedOnThreeHundredPagesIsRead) {
    const Outcome outcome = readPdf(letterhead(300));
    ASSERT_EQ(outcome.status, 0) << outcome.err;
    EXPECT_EQ(outcome.json()["pages"].size(), 300u);
}

}  // namespace
}  // namespace reader::testing
