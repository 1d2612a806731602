// What a picture turns into: the exact output, white behind transparency, and the same pixels
// from every format.
#include <gtest/gtest.h>

#include <cstdlib>

#include "fixtures.h"
#include "reading.h"

namespace reader::testing {
namespace {

// One way of storing a picture. The name becomes part of the test's name, so it may hold only
// letters, digits and underscores and must be unique within its suite.
struct Format final {
    const char* name;
    std::string suffix;
    Storing storing;
};

std::string nameOf(const ::testing::TestParamInfo<Format>& info) { return info.param.name; }
// GoogleTest finds this by the argument's type and prints the suffix in place of the raw bytes of
// the struct.
void PrintTo(const Format& format, std::ostream* out) { *out << format.suffix; }

// The 16-bit entries set deep so that libvips is given 16-bit samples. The palette and GIF entries
// belong here because a picture of one colour loses nothing in a palette.
const std::vector<Format> lossless{
    {"png", ".png", {}},
    {"png16", ".png[bitdepth=16]", {.deep = true}},
    {"palette", ".png[palette]", {}},
    {"gif", ".gif", {}},
    {"webp", ".webp[lossless]", {}},
    {"tiff", ".tif", {}},
    {"tiff16", ".tif", {.deep = true}},
};

class Lossless : public ::testing::TestWithParam<Format> {};

// Checks the raw reading instead of the parsed result, so that the exit status, an empty error
// output and the exact byte layout are all covered.
TEST_P(Lossless, OneRedPixelGivesElevenBytes) {
    const Bytes file = encode(Pixels::filled(1, 1, {255, 0, 0}), GetParam().suffix, GetParam().storing);
    const Reading reading = readPicture(file);
    EXPECT_EQ(reading.status, 0);
    EXPECT_EQ(reading.err, "");
    // Width and height as 4-byte big-endian numbers, then three bytes for the pixel: 4 + 4 + 3 =
    // 11.
    EXPECT_EQ(reading.out, (Bytes{0, 0, 0, 1, 0, 0, 0, 1, 255, 0, 0}));
}

INSTANTIATE_TEST_SUITE_P(Formats, Lossless, ::testing::ValuesIn(lossless), nameOf);

class Transparent : public ::testing::TestWithParam<Format> {};

// The stored colour is far from white and its alpha is 0, so a reader that just dropped the alpha
// would show 10, 200, 30.
TEST_P(Transparent, ShowsWhite) {
    const Result result = picture(readPicture(encode(Pixels::filled(3, 2, {10, 200, 30, 0}), GetParam().suffix,
                                                     GetParam().storing)));
    ASSERT_EQ(result.width, 3u);
    ASSERT_EQ(result.height, 2u);
    // 3 * 2 pixels of 3 channels are 18 bytes.
    EXPECT_EQ(result.rgb, Bytes(18, 255));
}

TEST_P(Transparent, BlendsOnTheSrgbValues) {
    // Black at half cover over white is 127 or 128 in sRGB; blending in linear light gives 188.
    const Result result = picture(readPicture(encode(Pixels::filled(2, 2, {0, 0, 0, 128}), GetParam().suffix,
                                                     GetParam().storing)));
    // The size is asserted first, since the loop below would pass on an empty result.
    ASSERT_EQ(result.rgb.size(), 12u);
    // Alpha 128 leaves 255 - 128 = 127 of the white; the tolerance allows either way of rounding.
    for (const std::uint8_t value : result.rgb) EXPECT_NEAR(value, 127, 1);
}

// GIF is left out because its transparency is either on or off and can't hold the half cover of
// BlendsOnTheSrgbValues.
INSTANTIATE_TEST_SUITE_P(Formats, Transparent,
                         ::testing::Values(Format{"png", ".png", {}},
                                           Format{"png16", ".png[bitdepth=16]", {.deep = true}},
                                           Format{"interlacedPng", ".png[interlace]", {}},
                                           Format{"webp", ".webp[lossless]", {}},
                                           Format{"tiff", ".tif", {}},
                                           Format{"tiff16", ".tif", {.deep = true}}),
                         nameOf);

TEST(Transparent, GreyWithAlphaAndGifShowWhite) {
    // Two samples a pixel are grey and alpha, a layout the suite above doesn't use.
    for (const Bytes& file : {encode(Pixels::filled(2, 2, {90, 0}), ".png"),
                              encode(Pixels::filled(2, 2, {90, 0}), ".png[bitdepth=16]", {.deep = true}),
                              encode(Pixels::filled(2, 2, {10, 200, 30, 0}), ".gif")}) {
        EXPECT_EQ(picture(readPicture(file)).rgb, Bytes(12, 255));
    }
}

// A picture with a different colour in every pixel, in every format that is read.
Pixels pattern() {
    // Red changes only with x and green only with y, so swapped axes, shifted rows or exchanged
    // channels all show. The steps keep each value within a byte: red 30 to 205, green 40 to 215,
    // blue 70 to 200.
    Pixels pixels{8, 6, 3, {}};
    for (int y = 0; y < pixels.height; ++y) {
        for (int x = 0; x < pixels.width; ++x) {
            pixels.samples.push_back(static_cast<std::uint8_t>(30 + 25 * x));
            pixels.samples.push_back(static_cast<std::uint8_t>(40 + 35 * y));
            pixels.samples.push_back(static_cast<std::uint8_t>(200 - 10 * x - 12 * y));
        }
    }
    return pixels;
}

// The tolerance is the largest difference allowed in any one channel, in 8-bit steps.
struct Lossy final {
    Format format;
    int tolerance;
};

void PrintTo(const Lossy& lossy, std::ostream* out) { *out << lossy.format.suffix; }

class EveryFormat : public ::testing::TestWithParam<Lossy> {};

TEST_P(EveryFormat, ShowsThePicture) {
    const Pixels pixels = pattern();
    const Result result = picture(readPicture(encode(pixels, GetParam().format.suffix, GetParam().format.storing)));
    ASSERT_EQ(result.width, 8u);
    ASSERT_EQ(result.height, 6u);
    int worst = 0;
    // Keeps only the largest difference, so a bad picture gives one failure with one number
    // instead of a failure for each sample.
    for (std::size_t i = 0; i < result.rgb.size(); ++i) worst = std::max(worst, std::abs(result.rgb[i] - pixels.samples[i]));
    EXPECT_LE(worst, GetParam().tolerance);
}

// Lossless entries must match exactly, 16-bit ones too, because scaling by 257 can be undone
// without loss. The JPEG entries turn chroma subsampling off, which keeps neighbouring colours
// apart and allows a small tolerance; lossy WebP stores colour at half resolution and needs a much
// wider one.
INSTANTIATE_TEST_SUITE_P(
    Formats, EveryFormat,
    ::testing::Values(Lossy{{"png", ".png", {}}, 0}, Lossy{{"png16", ".png[bitdepth=16]", {.deep = true}}, 0},
                      Lossy{{"interlacedPng", ".png[interlace]", {}}, 0},
                      Lossy{{"tiff16", ".tif", {.deep = true}}, 0},
                      Lossy{{"tiffLzw", ".tif[compression=lzw]", {}}, 0},
                      Lossy{{"webpLossless", ".webp[lossless]", {}}, 0},
                      Lossy{{"jpeg", ".jpg[Q=100,subsample_mode=off]", {}}, 4},
                      Lossy{{"progressiveJpeg", ".jpg[Q=100,subsample_mode=off,interlace]", {}}, 4},
                      Lossy{{"webp", ".webp[Q=100]", {}}, 40},
                      Lossy{{"heic", ".heic[Q=100]", {}}, 24},
                      Lossy{{"avif", ".avif[Q=100]", {}}, 24}),
    [](const ::testing::TestParamInfo<Lossy>& info) { return std::string(info.param.format.name); });

// Stored values in Display P3 with the profile in the file come out as the sRGB values of the
// same colour, which are not the values stored.
class Profiled : public ::testing::TestWithParam<Lossy> {};

TEST_P(Profiled, ShowsTheSrgbValuesOfTheStoredColour) {
    const std::vector<std::uint8_t> p3{200, 100, 50};
    const std::vector<int> srgb = srgbOfP3(p3);
    // Makes sure the test can fail. Stored values passed on unchanged could pass only if each
    // channel were within the tolerance, 3 at most, which is a total of 9; more than 20 rules that
    // out.
    ASSERT_GT(std::abs(srgb[0] - p3[0]) + std::abs(srgb[1] - p3[1]) + std::abs(srgb[2] - p3[2]), 20);
    Storing storing = GetParam().format.storing;
    storing.p3 = true;
    std::vector<std::uint8_t> sample = p3;
    // Opaque alpha leaves the expected colour as it is, but makes the reader handle profile and
    // alpha in the same picture.
    if (GetParam().format.name == std::string("pngWithAlpha")) sample.push_back(255);
    const Result result = picture(readPicture(encode(Pixels::filled(4, 4, sample), GetParam().format.suffix, storing)));
    ASSERT_EQ(result.rgb.size(), 48u);
    // All 16 pixels have the same colour, so one pixel away from the edge stands for the picture.
    for (int c = 0; c < 3; ++c) EXPECT_NEAR(result.at(2, 1)[c], srgb[c], GetParam().tolerance) << "channel " << c;
}

// A tolerance of 1 covers rounding in the colour conversion; JPEG gets 3 because its compression
// adds an error of its own.
INSTANTIATE_TEST_SUITE_P(
    Formats, Profiled,
    ::testing::Values(Lossy{{"png", ".png", {}}, 1}, Lossy{{"png16", ".png[bitdepth=16]", {.deep = true}}, 1},
                      Lossy{{"pngWithAlpha", ".png", {}}, 1}, Lossy{{"jpeg", ".jpg[Q=100]", {}}, 3},
                      Lossy{{"tiff", ".tif", {}}, 1}, Lossy{{"tiff16", ".tif", {.deep = true}}, 1},
                      Lossy{{"webp", ".webp[lossless]", {}}, 1}),
    [](const ::testing::TestParamInfo<Lossy>& info) { return std::string(info.param.format.name); });

// One stored band must come out as three. The samples include both ends of the range, 0 and 255,
// where a wrong scale or range would show.
TEST(Grey, ShowsTheSameGreyInEachChannel) {
    Pixels grey{4, 1, 1, {0, 60, 180, 255}};
    for (const Bytes& file : {encode(grey, ".png"), encode(grey, ".png[bitdepth=16]", {.deep = true}),
                              encode(grey, ".jpg[Q=100]"), encode(grey, ".tif")}) {
        const Result result = picture(readPicture(file));
        ASSERT_EQ(result.rgb.size(), 12u);
        for (int x = 0; x < 4; ++x) {
            const std::vector<int> pixel = result.at(x, 0);
            // The level may be off by 2, mainly for JPEG, but the three channels must be exactly
            // equal in each format, as any difference would be a tint.
            EXPECT_NEAR(pixel[0], grey.samples[x], 2);
            EXPECT_EQ(pixel[0], pixel[1]);
            EXPECT_EQ(pixel[1], pixel[2]);
        }
    }
}

}  // namespace
}  // namespace reader::testing
