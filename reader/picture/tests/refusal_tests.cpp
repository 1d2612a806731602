// The refusals, each with its status and sentence, in the order of the steps: count, size
// (from the header alone), decoding, completeness.
#include <gtest/gtest.h>

#include <unistd.h>
#include <vips/vips.h>

#include <cstdio>
#include <fstream>
#include <iterator>

#include "fixtures.h"
#include "reading.h"

namespace reader::testing {
namespace {

const std::string morePictures = "The file holds more than one picture (pages or an animation), so it was not compared.";
const std::string tooLarge = "The picture is too large to compare.";
const std::string notComplete = "The picture file is not complete.";

// One row of the tables below. In all of them status 3 comes with a sentence and status 2 with an
// empty one, so a refusal with status 2 must leave standard error blank.
struct Refusal final {
    std::string name;
    Bytes file;
    int status;
    std::string sentence;
};

// GoogleTest finds this by its name and prints the case's name with a failure instead of the
// file's bytes.
void PrintTo(const Refusal& refusal, std::ostream* out) { *out << refusal.name; }

// Compares standard error as a whole, so an extra line from a library fails the test just as a
// wrong sentence does. Standard output must stay empty: a refused file may not leave a header or
// some rows behind.
void expectRefused(const Refusal& refusal) {
    const Reading reading = readPicture(refusal.file);
    EXPECT_EQ(reading.status, refusal.status);
    EXPECT_EQ(reading.err, refusal.sentence);
    EXPECT_TRUE(reading.out.empty());
}

class Refused : public ::testing::TestWithParam<Refusal> {};

TEST_P(Refused, WithItsStatusAndSentence) { expectRefused(GetParam()); }

// The name becomes part of the test's name, so it may hold only letters, digits and underscores
// and must be unique within its suite.
std::string nameOf(const ::testing::TestParamInfo<Refusal>& info) { return info.param.name; }

const Bytes smallPng = encode(Pixels::filled(16, 16, {200, 30, 40}), ".png");
const Bytes smallJpeg = encode(Pixels::filled(16, 16, {200, 30, 40}), ".jpg");

// Sizes set in the header of a 16 by 16 file: decoding it would fail or be cut short, so
// only a decision made on the header alone gives the sentence.
std::vector<Refusal> limits() {
    std::vector<Refusal> cases;
    // The first two break the limit on a side by one. The last two keep both sides allowed and
    // break only the limit on points, which is 120 million: 60000 * 2001 = 120,060,000 and 20000 *
    // 6001 = 120,020,000.
    const struct { std::uint16_t width, height; const char* name; } sizes[] = {
        {60001, 1, "widerThan60000"},
        {1, 60001, "tallerThan60000"},
        {60000, 2001, "morePointsThanTheLimit"},
        {20000, 6001, "morePointsWithShortSides"},
    };
    // The same sizes go through both formats, so the limits are shown not to depend on which
    // header they were read from.
    for (const auto& size : sizes) {
        cases.push_back({std::string("png_") + size.name, withPngSize(smallPng, size.width, size.height), 3, tooLarge});
        cases.push_back({std::string("jpeg_") + size.name, withJpegSize(smallJpeg, size.width, size.height), 3, tooLarge});
    }
    // Beyond what the decoders themselves take.
    cases.push_back({"png_widerThanLibpngAllows", withPngSize(smallPng, 2000000, 1), 3, tooLarge});
    // The largest width and height that PNG permits. Their product needs 62 bits, so a count of
    // points kept in 32 bits would wrap and could look small.
    cases.push_back({"png_widestOfAll", withPngSize(smallPng, 0x7fffffff, 0x7fffffff), 3, tooLarge});
    // 65535 is the most a JPEG's 16-bit size field can hold, and libjpeg stops at 65500. The
    // refusal must still be the sentence about size, not the one for a file that cannot be read.
    cases.push_back({"jpeg_widerThanLibjpegAllows", withJpegSize(smallJpeg, 65535, 1), 3, tooLarge});
    cases.push_back({"jpeg_tallerThanLibjpegAllows", withJpegSize(smallJpeg, 1, 65501), 3, tooLarge});
    const Bytes smallTiff = encode(Pixels::filled(16, 16, {200, 30, 40}), ".tif");
    cases.push_back({"tiff_widerThan60000", withTiffSize(smallTiff, 60001, 1), 3, tooLarge});
    cases.push_back({"tiff_morePointsThanTheLimit", withTiffSize(smallTiff, 60000, 2001), 3, tooLarge});
    cases.push_back({"tiff_widerThanLibvipsAllows", withTiffSize(smallTiff, 20000000, 1), 3, tooLarge});
    // A GIF is as large as its logical screen, whatever the size of its frames.
    const auto gifOnScreen = [](std::uint8_t wideLow, std::uint8_t wideHigh) {
        // The screen's width is stored low byte first: 0x61 and 0xea make 0xea61, which is 60001.
        // The frame itself is 1 by 1, so a check of the frame's size would let the file through.
        return Bytes{'G', 'I', 'F', '8', '9', 'a', wideLow, wideHigh, 1, 0, 0x80, 0, 0, 0, 0, 0, 255, 255, 255,
                     0x2c, 0, 0, 0, 0, 1, 0, 1, 0, 0, 2, 2, 0x44, 0x01, 0, ';'};
    };
    cases.push_back({"gif_screenWiderThan60000", gifOnScreen(0x61, 0xea), 3, tooLarge});
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Limits, Refused, ::testing::ValuesIn(limits()), nameOf);

Pixels twoParts() {
    Pixels pixels = Pixels::filled(6, 8, {20, 120, 220});
    // Three samples for each of 6 points in 4 rows is 72, so the fill starts at the fifth of the
    // eight rows. The upper half stays blue and the lower half becomes grey, which makes the two
    // halves differ.
    std::fill(pixels.samples.begin() + 3 * 6 * 4, pixels.samples.end(), 90);
    return pixels;
}

// The animated WebP with its first frame repeated to make frames in all. libvips finds each frame
// by walking those before it, so the count alone of 300000 would take it minutes.
Bytes webpOfFrames(const Bytes& animated, std::uint32_t frames) {
    // WebP stores its numbers low byte first, unlike the reader's own output header.
    const auto word = [](const std::uint8_t* at) {
        return std::uint32_t{at[0]} | std::uint32_t{at[1]} << 8 | std::uint32_t{at[2]} << 16 | std::uint32_t{at[3]} << 24;
    };
    // The 12 bytes of the RIFF header are copied as they are; the size inside them is corrected at
    // the end.
    Bytes out(animated.begin(), animated.begin() + 12);
    bool repeated = false;
    for (std::size_t at = 12; at + 8 <= animated.size();) {
        const std::size_t length = word(&animated[at + 4]);
        // A chunk is an 8-byte head and its data, padded to an even length that the stored number
        // leaves out: data of 5 bytes takes 8 + 5 + 1 = 14. Without the padding the walk would
        // lose its place after an odd chunk.
        const std::size_t end = at + 8 + length + (length & 1);
        const bool frame = std::equal(&animated[at], &animated[at + 4], "ANMF");
        // The first ANMF chunk is copied as often as asked, later ones are dropped, and any other
        // chunk is copied once. The result therefore has exactly the wanted number of frames,
        // however many the source had.
        for (std::uint32_t i = 0; i < (frame ? frames : 1) && !(frame && repeated); ++i)
            out.insert(out.end(), animated.begin() + at, animated.begin() + end);
        repeated = repeated || frame;
        at = end;
    }
    // The RIFF size counts what follows its first 8 bytes and goes back low byte first at offset
    // 4.
    const std::uint32_t size = static_cast<std::uint32_t>(out.size() - 8);
    for (int i = 0; i < 4; ++i) out[4 + i] = static_cast<std::uint8_t>(size >> (8 * i));
    return out;
}

// Each container has its own way of holding several pictures, so each has its own case. The PNG
// with a default image and one frame counts as two pictures, although its animation has only one
// frame.
INSTANTIATE_TEST_SUITE_P(
    Counts, Refused,
    ::testing::Values(Refusal{"gifOfTwoFrames", encode(twoParts(), ".gif", {.pages = 2}), 3, morePictures},
                      Refusal{"webpOfTwoFrames", encode(twoParts(), ".webp", {.pages = 2}), 3, morePictures},
                      Refusal{"webpOfThreeHundredThousandFrames",
                              webpOfFrames(encode(twoParts(), ".webp", {.pages = 2}), 300000), 3, morePictures},
                      Refusal{"tiffOfTwoPages", encode(twoParts(), ".tif", {.pages = 2}), 3, morePictures},
                      Refusal{"pngOfTwoFrames", animatedPng(2, true), 3, morePictures},
                      Refusal{"pngOfADefaultImageAndOneFrame", animatedPng(1, false), 3, morePictures},
                      // The count is looked at before the size.
                      Refusal{"pngOfTwoFramesTooLarge", withPngSize(animatedPng(2, true), 60001, 3), 3, morePictures},
                      Refusal{"gifWithoutAFrame", Bytes{'G', 'I', 'F', '8', '9', 'a', 1, 0, 1, 0, 0, 0, 0, ';'}, 2, ""}),
    nameOf);

// The samples change from point to point: red steps by 7 and wraps at 256, green moves every third
// point, and blue climbs from 0 to 252 along each row. A flat picture would compress to very
// little, leaving hardly any image data to cut.
const Pixels photo = [] {
    Pixels pixels{64, 64, 3, {}};
    for (int i = 0; i < 64 * 64; ++i)
        pixels.samples.insert(pixels.samples.end(), {static_cast<std::uint8_t>(i * 7), static_cast<std::uint8_t>(i / 3),
                                                     static_cast<std::uint8_t>(i % 64 * 4)});
    return pixels;
}();

// The three colour samples are taken over unchanged as the first three inks, with 20 as the
// fourth. The colours are not converted, which does not matter here because the file is only cut
// and refused.
Pixels cmyk(const Pixels& rgb) {
    Pixels out{rgb.width, rgb.height, 4, {}};
    for (std::size_t i = 0; i < rgb.samples.size(); i += 3)
        out.samples.insert(out.samples.end(), {rgb.samples[i], rgb.samples[i + 1], rgb.samples[i + 2], 20});
    return out;
}

// The first part of a file: `share` of it, or all but `missing` bytes of it.
Bytes cut(const Bytes& file, double share) { return firstBytes(file, static_cast<std::size_t>(file.size() * share)); }
// The last 2 bytes of a JPEG are its end marker, and the last 12 of a PNG are its whole IEND
// chunk: length, type and checksum. Files cut by just that much keep their image data and must
// still be refused. The missing part may not exceed the file, or the subtraction wraps.
Bytes allBut(const Bytes& file, std::size_t missing) { return firstBytes(file, file.size() - missing); }

// The status turns on whether any row could be had. The photo has 64 rows: in strips of 8, half
// the file still holds whole strips, so rows come out before the data ends and the status is 3. As
// one strip of 64, the same cut leaves no whole strip, no row, and status 2.
INSTANTIATE_TEST_SUITE_P(
    CutFiles, Refused,
    ::testing::Values(
        // Still decoded, with part of the picture missing.
        Refusal{"jpeg", cut(encode(photo, ".jpg"), 0.5), 3, notComplete},
        Refusal{"progressiveJpeg", cut(encode(photo, ".jpg[interlace]"), 0.75), 3, notComplete},
        Refusal{"jpegWithoutItsEnd", allBut(encode(photo, ".jpg"), 2), 3, notComplete},
        Refusal{"png", cut(encode(photo, ".png"), 0.5), 3, notComplete},
        Refusal{"pngWithoutItsEnd", allBut(encode(photo, ".png"), 12), 3, notComplete},
        Refusal{"gif", cut(encode(photo, ".gif"), 0.5), 3, notComplete},
        Refusal{"cmykJpeg", allBut(encode(cmyk(photo), ".jpg", {.cmyk = true}), 400), 3, notComplete},
        Refusal{"tiffInStrips", cut(tiffWithDirectoryFirst(photo, 8), 0.5), 3, notComplete},
        // Cut before any image data: nothing to show.
        Refusal{"jpegHeader", firstBytes(encode(photo, ".jpg"), 120), 2, ""},
        Refusal{"pngHeader", firstBytes(encode(photo, ".png"), 20), 2, ""},
        Refusal{"webp", cut(encode(photo, ".webp"), 0.5), 2, ""},
        Refusal{"tiff", firstBytes(encode(photo, ".tif"), 100), 2, ""},
        Refusal{"tiffBeforeItsPixels", firstBytes(tiffWithDirectoryFirst(photo, 8), 300), 2, ""},
        // libtiff gives no row of a strip that the file does not hold whole.
        Refusal{"tiffInOneStrip", cut(tiffWithDirectoryFirst(photo, 64), 0.5), 2, ""}),
    nameOf);

// Work that grows with what the file repeats: a progressive JPEG decodes the whole picture for
// each scan.
INSTANTIATE_TEST_SUITE_P(
    Work, Refused,
    ::testing::Values(Refusal{"jpegOfSixHundredScans", withLastScanRepeated(encode(photo, ".jpg[interlace]"), 600), 3,
                              tooLarge}),
    nameOf);

// The counterpart of the case with six hundred scans: the limit on work must leave room for an
// ordinary progressive file. Tightening it too far fails here.
TEST(Work, AProgressiveJpegOfItsOwnTenScansIsRead) {
    const Reading reading = readPicture(encode(photo, ".jpg[interlace]"));
    EXPECT_EQ(reading.status, 0) << reading.err;
}

// Shows that the uncut fixture is read to the last sample, so the refusals of its shortened forms
// come from the cut and not from the way the file is built.
TEST(CutFiles, TheTiffThatIsCutIsReadWhole) {
    const Result result = picture(readPicture(tiffWithDirectoryFirst(photo, 8)));
    ASSERT_EQ(result.width, 64u);
    EXPECT_EQ(result.rgb, photo.samples);
}

// Everything that is no picture here, including what libvips could read.
Bytes vipsWrites(const char* suffix) { return encode(Pixels::filled(4, 4, {1, 2, 3}), suffix); }

Bytes text(const std::string& words) { return Bytes(words.begin(), words.end()); }

// libvips' own format, which it writes only to files.
Bytes vipsFormat() {
    // The name has no counter, unlike the one in reading.cpp, so two calls in one process would
    // use the same path.
    const std::string path = ::testing::TempDir() + "picture-" + std::to_string(getpid()) + ".v";
    startVips();
    VipsImage* image = nullptr;
    if (vips_black(&image, 4, 4, nullptr) != 0) return {};
    vips_image_write_to_file(image, path.c_str(), nullptr);
    g_object_unref(image);
    std::ifstream file(path, std::ios::binary);
    Bytes bytes{std::istreambuf_iterator<char>(file), {}};
    std::remove(path.c_str());
    return bytes;
}

Bytes fits() {
    std::string header;
    for (const char* card : {"SIMPLE  =                    T", "BITPIX  =                    8", "NAXIS   =                    2",
                             "NAXIS1  =                    4", "NAXIS2  =                    4", "END"}) {
        std::string line(card);
        // A FITS header is made of cards of 80 characters without line ends, so each is padded
        // with spaces.
        line.resize(80, ' ');
        header += line;
    }
    // The six cards take 480 characters and are padded to one block of 2880. The data also fills a
    // whole block, although 4 by 4 points of 8 bits need only 16 bytes.
    header.resize(2880, ' ');
    header.append(2880, '\0');
    return text(header);
}

// Several of these are formats that libvips has loaders for, so the result rests on the list in
// vips.cpp: a loader added to pictureLoaders could turn a case here into a picture. Each must end
// with status 2 and nothing on standard error.
INSTANTIATE_TEST_SUITE_P(
    NotPictures, Refused,
    ::testing::Values(
        Refusal{"pdf", text("%PDF-1.4\n1 0 obj<</Type/Catalog/Pages 2 0 R>>endobj\n2 0 obj<</Type/Pages/Kids[3 0 R]/Count 1>>endobj\n3 0 obj<</Type/Page/Parent 2 0 R/MediaBox[0 0 10 10]>>endobj\ntrailer<</Root 1 0 R>>\n%%EOF\n"), 2, ""},
        Refusal{"svg", text("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"4\" height=\"4\"><rect width=\"4\" height=\"4\"/></svg>"), 2, ""},
        Refusal{"matrix", text("2 2\n1 2\n3 4\n"), 2, ""},
        Refusal{"csv", text("1,2\n3,4\n"), 2, ""},
        Refusal{"vips", vipsFormat(), 2, ""},
        Refusal{"ppm", vipsWrites(".ppm"), 2, ""},
        Refusal{"jpeg2000", vipsWrites(".jp2"), 2, ""},
        Refusal{"fits", fits(), 2, ""},
        Refusal{"radiance", text("#?RADIANCE\nFORMAT=32-bit_rle_rgbe\n\n-Y 1 +X 1\n\x80\x80\x80\x80"), 2, ""},
        Refusal{"bmp", Bytes{'B', 'M', 30, 0, 0, 0, 0, 0, 0, 0, 26, 0, 0, 0, 12, 0, 0, 0, 1, 0, 1, 0, 1, 0, 24, 0, 255, 0, 0, 0}, 2, ""},
        Refusal{"oneByte", text("x"), 2, ""},
        Refusal{"words", text("hello, this is not a picture"), 2, ""}),
    nameOf);

// The edges that are allowed: exactly the limit of points, a side of exactly 60000.
struct Edge final {
    const char* name;
    int width;
    int height;
    // Chooses the format libvips writes and may carry options for its saver in brackets.
    const char* suffix;
};

void PrintTo(const Edge& edge, std::ostream* out) { *out << edge.width << " by " << edge.height << edge.suffix; }

class AtTheLimits : public ::testing::TestWithParam<Edge> {};

// Guards the limits from the other side: 60000 * 2000 is exactly 120 million points and must pass,
// while limits() has 60000 by 2001 refused. A comparison changed from "more than" to "at least"
// fails here.
TEST_P(AtTheLimits, IsRead) {
    const Edge& edge = GetParam();
    // Made by libvips straight from a blank image: a picture of 120 million points.
    startVips();
    VipsImage* blank = nullptr;
    VipsImage* coloured = nullptr;
    ASSERT_EQ(vips_black(&blank, edge.width, edge.height, "bands", 3, nullptr), 0);
    // Every sample becomes 0 * 1 + 77. libvips computes this while it writes, so the 360 million
    // samples need not all be held in memory at once.
    ASSERT_EQ(vips_linear1(blank, &coloured, 1.0, 77.0, "uchar", TRUE, nullptr), 0);
    void* buffer = nullptr;
    std::size_t length = 0;
    ASSERT_EQ(vips_image_write_to_buffer(coloured, edge.suffix, &buffer, &length, nullptr), 0);
    const Bytes file(static_cast<std::uint8_t*>(buffer), static_cast<std::uint8_t*>(buffer) + length);
    // libvips allocated the buffer with GLib and leaves it to the caller, so it is released with
    // g_free once its bytes are copied.
    g_free(buffer);
    g_object_unref(coloured);
    g_object_unref(blank);

    const Result result = picture(readPicture(file));
    EXPECT_EQ(result.width, static_cast<std::uint32_t>(edge.width));
    EXPECT_EQ(result.height, static_cast<std::uint32_t>(edge.height));
    EXPECT_EQ(result.at(0, 0), (std::vector<int>{77, 77, 77}));
    // The last point has the highest index in the rows, so rows lost or left black at the end show
    // up here.
    EXPECT_EQ(result.at(result.width - 1, result.height - 1), (std::vector<int>{77, 77, 77}));
}

INSTANTIATE_TEST_SUITE_P(Limits, AtTheLimits,
                         ::testing::Values(Edge{"widePng", 60000, 2000, ".png[compression=1]"},
                                           Edge{"tallJpeg", 2000, 60000, ".jpg"},
                                           Edge{"wideTiff", 60000, 2000, ".tif"}),
                         [](const ::testing::TestParamInfo<Edge>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace reader::testing
