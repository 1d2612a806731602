#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "reading.h"

namespace reader::testing {

// A small picture made by a test: 8-bit samples, row by row, 1 to 4 bands (grey, grey and
// alpha, RGB, RGB and alpha; 4 bands are CMYK when asked for).
struct Pixels final {
    int width = 0;
    int height = 0;
    int bands = 3;
    Bytes samples;

    // A picture of one colour.
    static Pixels filled(int width, int height, std::vector<std::uint8_t> sample);
};

// How a picture is stored beyond its format and its save options.
struct Storing final {
    std::optional<int> orientation{};  // written by libvips as the format's own tag
    bool p3 = false;                 // the samples are Display P3 values, and the file says so
    bool deep = false;               // stored with 16 bits a sample
    bool cmyk = false;               // 4 bands are CMYK, not RGB and alpha
    int pages = 1;                   // the picture's rows split into this many pages or frames
};

// Starts libvips in the test, once.
void startVips();

// The picture encoded by libvips; `format` is a suffix with save options, as ".png[bitdepth=8]".
Bytes encode(const Pixels& pixels, const std::string& format, const Storing& storing = {});

// The Display P3 profile that libvips carries.
Bytes p3Profile();

// The 8-bit sRGB values of a Display P3 colour, as libvips' colour matching gives them.
std::vector<int> srgbOfP3(const std::vector<std::uint8_t>& p3);

// Crafted files and changes to files that libvips will not write.
Bytes pngChunk(const std::string& type, const Bytes& data);
Bytes withPngChunkAfterHeader(const Bytes& png, const Bytes& chunk);
Bytes withPngSize(const Bytes& png, std::uint32_t width, std::uint32_t height);
// A TIFF's first image said to be of this size, as LONG values.
Bytes withTiffSize(const Bytes& tiff, std::uint32_t width, std::uint32_t height);
Bytes withJpegSize(const Bytes& jpeg, std::uint16_t width, std::uint16_t height);
// A progressive JPEG with its last scan given `times` times more, as a hostile file repeats one.
Bytes withLastScanRepeated(const Bytes& jpeg, int times);
// An Exif block holding one orientation entry of TIFF type `type` (3 SHORT, 4 LONG, 8 SSHORT),
// without the "Exif\0\0" that a JPEG puts before it.
Bytes exifOrientation(std::int64_t value, int type = 3);
Bytes withJpegExif(const Bytes& jpeg, const Bytes& exif);
// An animated PNG of solid frames, the default image either the first frame or a picture of its
// own before them.
Bytes animatedPng(int frames, bool defaultIsFrame, std::uint32_t width = 4, std::uint32_t height = 3);

// An uncompressed RGB TIFF of the samples with its directory before the pixels, as scanners
// write them, in strips of `rowsPerStrip` rows.
Bytes tiffWithDirectoryFirst(const Pixels& rgb, int rowsPerStrip);

Bytes firstBytes(const Bytes& bytes, std::size_t count);

}  // namespace reader::testing
