// Every orientation tag turns the picture as the affine transforms of the drawing do.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

#include "fixtures.h"
#include "reading.h"

namespace reader::testing {
namespace {

// A stored picture of 3 by 2 blocks, each of its own colour; blocks rather than pixels so that
// the colours survive JPEG.
constexpr int block = 8;
constexpr int columns = 3;
constexpr int rows = 2;
constexpr int storedWidth = columns * block;
constexpr int storedHeight = rows * block;

std::vector<std::uint8_t> colourOf(int column, int row) {
    return {static_cast<std::uint8_t>(40 + 100 * column), static_cast<std::uint8_t>(60 + 140 * row),
            static_cast<std::uint8_t>(220 - 60 * column - 50 * row)};
}

Pixels blocks() {
    Pixels pixels{storedWidth, storedHeight, 3, {}};
    for (int y = 0; y < storedHeight; ++y)
        for (int x = 0; x < storedWidth; ++x) {
            const auto colour = colourOf(x / block, y / block);
            pixels.samples.insert(pixels.samples.end(), colour.begin(), colour.end());
        }
    return pixels;
}

// The drawing's transform for a tag, mapping (x, y) to (a x + c y + tx, b x + d y + ty) with the
// origin at the bottom left and y going up; every other tag leaves the picture as it is.
struct Transform final {
    double a, b, c, d, tx, ty;
};

Transform transformFor(std::int64_t tag) {
    const double w = storedWidth;
    const double h = storedHeight;
    switch (tag) {
    case 2: return {-1, 0, 0, 1, w, 0};
    case 3: return {-1, 0, 0, -1, w, h};
    case 4: return {1, 0, 0, -1, 0, h};
    case 5: return {0, -1, -1, 0, h, w};
    case 6: return {0, -1, 1, 0, 0, w};
    case 7: return {0, 1, 1, 0, 0, 0};
    case 8: return {0, 1, -1, 0, h, 0};
    default: return {1, 0, 0, 1, 0, 0};
    }
}

// Checks the centre of every stored block where the transform puts it in the upright result.
void expectTurned(const Result& result, std::int64_t tag, int tolerance) {
    const bool sideways = tag >= 5 && tag <= 8;
    ASSERT_EQ(result.width, static_cast<std::uint32_t>(sideways ? storedHeight : storedWidth));
    ASSERT_EQ(result.height, static_cast<std::uint32_t>(sideways ? storedWidth : storedHeight));
    const Transform t = transformFor(tag);
    for (int row = 0; row < rows; ++row) {
        for (int column = 0; column < columns; ++column) {
            const double x = column * block + block / 2.0 + 0.5;
            const double y = storedHeight - (row * block + block / 2.0 + 0.5);
            const double X = t.a * x + t.c * y + t.tx;
            const double Y = t.b * x + t.d * y + t.ty;
            const auto upright = result.at(static_cast<std::uint32_t>(std::floor(X)),
                                           result.height - 1 - static_cast<std::uint32_t>(std::floor(Y)));
            const auto expected = colourOf(column, row);
            for (int c = 0; c < 3; ++c)
                EXPECT_NEAR(upright[c], expected[c], tolerance) << "block " << column << "," << row << " channel " << c;
        }
    }
}

struct Case final {
    std::int64_t tag;
    int type;  // the Exif type the tag is written with
};

void PrintTo(const Case& c, std::ostream* out) { *out << "tag " << c.tag << " of type " << c.type; }

std::string nameOf(const ::testing::TestParamInfo<Case>& info) {
    return (info.param.tag < 0 ? "minus" + std::to_string(-info.param.tag) : std::to_string(info.param.tag)) + "type" +
           std::to_string(info.param.type);
}

// Tags 0, 9, negative and beyond 8 are drawn like 1.
const auto tags = ::testing::Values(Case{1, 3}, Case{2, 3}, Case{3, 3}, Case{4, 3}, Case{5, 3}, Case{6, 3},
                                    Case{7, 3}, Case{8, 3}, Case{0, 3}, Case{9, 3}, Case{6, 4}, Case{-1, 8},
                                    Case{70000, 4});

class JpegTag : public ::testing::TestWithParam<Case> {};

TEST_P(JpegTag, TurnsThePicture) {
    const Bytes jpeg = encode(blocks(), ".jpg[Q=100,subsample_mode=off,strip]");
    const Bytes file = withJpegExif(jpeg, exifOrientation(GetParam().tag, GetParam().type));
    expectTurned(picture(readPicture(file)), GetParam().tag, 6);
}

INSTANTIATE_TEST_SUITE_P(Tags, JpegTag, tags, nameOf);

// Cameras mostly write their Exif little-endian, with other entries before the orientation,
// and an XMP segment may come first in a segment of the same kind.
TEST(JpegExif, IsFoundLittleEndianAfterOtherSegmentsAndEntries) {
    const Bytes exif{'I', 'I', 42, 0, 8, 0, 0, 0,               // order, magic, first directory
                     2, 0,                                         // two entries
                     0x0f, 0x01, 2, 0, 4, 0, 0, 0, 'a', 'b', 'c', 0,  // make: ASCII "abc"
                     0x12, 0x01, 3, 0, 1, 0, 0, 0, 6, 0, 0, 0,     // orientation: SHORT 6
                     0, 0, 0, 0};
    const std::string xmp = "http://ns.adobe.com/xap/1.0/" + std::string(1, '\0') + "<x/>";
    Bytes xmpSegment{0xff, 0xe1, 0, static_cast<std::uint8_t>(2 + xmp.size())};
    xmpSegment.insert(xmpSegment.end(), xmp.begin(), xmp.end());
    Bytes file = withJpegExif(encode(blocks(), ".jpg[Q=100,subsample_mode=off,strip]"), exif);
    file.insert(file.begin() + 2, xmpSegment.begin(), xmpSegment.end());
    expectTurned(picture(readPicture(file)), 6, 6);
}

class PngTag : public ::testing::TestWithParam<Case> {};

TEST_P(PngTag, TurnsThePicture) {
    const Bytes png = encode(blocks(), ".png[strip]");
    const Bytes file = withPngChunkAfterHeader(png, pngChunk("eXIf", exifOrientation(GetParam().tag, GetParam().type)));
    expectTurned(picture(readPicture(file)), GetParam().tag, 0);
}

INSTANTIATE_TEST_SUITE_P(Tags, PngTag, tags, nameOf);

// The formats that libvips reads carry the tag their own way.
struct VipsFormat final {
    const char* name;
    const char* suffix;
    int tolerance;
};

void PrintTo(const VipsFormat& format, std::ostream* out) { *out << format.suffix; }

class VipsTag : public ::testing::TestWithParam<VipsFormat> {};

TEST_P(VipsTag, TurnsThePictureForEveryTag) {
    for (int tag = 0; tag <= 9; ++tag) {
        SCOPED_TRACE("tag " + std::to_string(tag));
        const Bytes file = encode(blocks(), GetParam().suffix, {.orientation = tag});
        expectTurned(picture(readPicture(file)), tag, GetParam().tolerance);
    }
}

INSTANTIATE_TEST_SUITE_P(Formats, VipsTag,
                         ::testing::Values(VipsFormat{"tiff", ".tif", 0}, VipsFormat{"webp", ".webp[lossless]", 0}),
                         [](const ::testing::TestParamInfo<VipsFormat>& info) { return std::string(info.param.name); });

TEST(Orientation, QuarterTurnOfALargePictureKeepsEveryRow) {
    // Stored 400 by 300 with tag 6: 300 wide and 400 high, the stored top row the right column.
    // Many bands of rows, each turned on its own; with alpha they are laid on white beside the
    // decoding, and interlaced their rows arrive in seven passes of scattered pixels.
    for (const int bands : {3, 4}) {
        Pixels stored{400, 300, bands, {}};
        for (int y = 0; y < 300; ++y)
            for (int x = 0; x < 400; ++x) {
                stored.samples.insert(stored.samples.end(), {static_cast<std::uint8_t>(x % 256),
                                                             static_cast<std::uint8_t>(y % 256),
                                                             static_cast<std::uint8_t>((x / 256) * 100 + (y / 256) * 50)});
                if (bands == 4) stored.samples.push_back(255);
            }
        for (const char* suffix : {".png[strip]", ".png[strip,interlace]"}) {
            SCOPED_TRACE(std::string(suffix) + " of " + std::to_string(bands) + " bands");
            const Bytes png = encode(stored, suffix);
            const Result result =
                picture(readPicture(withPngChunkAfterHeader(png, pngChunk("eXIf", exifOrientation(6)))));
            ASSERT_EQ(result.width, 300u);
            ASSERT_EQ(result.height, 400u);
            for (std::uint32_t y = 0; y < 400; ++y)
                for (std::uint32_t x = 0; x < 300; ++x) {
                    // Upright (x, y) shows stored column y of stored row 299 - x.
                    const std::size_t s = bands * ((299 - x) * 400 + y);
                    ASSERT_EQ(result.at(x, y),
                              (std::vector<int>{stored.samples[s], stored.samples[s + 1], stored.samples[s + 2]}))
                        << x << "," << y;
                }
        }
    }
}

}  // namespace
}  // namespace reader::testing

namespace reader::testing {
namespace {

TEST(Orientation, QuarterTurnOfALargeJpegMovesEveryPixel) {
    // The same JPEG read upright and with tag 6, in many bands of rows; with a profile the
    // bands are matched beside the decoding as well.
    Pixels stored{400, 300, 3, {}};
    for (int y = 0; y < 300; ++y)
        for (int x = 0; x < 400; ++x)
            stored.samples.insert(stored.samples.end(), {static_cast<std::uint8_t>(x / 2), static_cast<std::uint8_t>(y),
                                                         static_cast<std::uint8_t>((x + y) / 3)});
    for (const bool p3 : {false, true}) {
        SCOPED_TRACE(p3 ? "with a profile" : "without a profile");
        const Bytes jpeg = encode(stored, ".jpg[Q=90]", {.p3 = p3});
        const Result upright = picture(readPicture(withJpegExif(jpeg, exifOrientation(1))));
        const Result turned = picture(readPicture(withJpegExif(jpeg, exifOrientation(6))));
        ASSERT_EQ(upright.width, 400u);
        ASSERT_EQ(turned.width, 300u);
        ASSERT_EQ(turned.height, 400u);
        for (std::uint32_t y = 0; y < 400; ++y)
            for (std::uint32_t x = 0; x < 300; ++x) ASSERT_EQ(turned.at(x, y), upright.at(y, 299 - x)) << x << "," << y;
    }
}

}  // namespace
}  // namespace reader::testing
