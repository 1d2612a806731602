#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>

namespace reader::pixels {

// The result as it is built: the upright size in an 8-byte header, then the upright rows of RGB
// pixels, all in the one buffer that is written out. Decoders hand it stored pixels and it puts
// each where the orientation tag sends it, so no second bitmap is ever needed.
class Canvas final {
public:
    // The stored size and the orientation tag; ends the process when the memory is not there.
    Canvas(std::int64_t width, std::int64_t height, std::int64_t orientation);

    // Places a block of stored pixels: `rows` rows from stored row `y`, each `count` pixels of
    // three bytes from stored column `x`, the rows `stride` bytes apart in `rgb`. Blocks that do
    // not overlap may be placed from several threads at once.
    void place(std::int64_t x, std::int64_t y, std::int64_t count, std::int64_t rows,
               const std::uint8_t* rgb, std::ptrdiff_t stride);

    // Places `count` pixels of three bytes in stored row `y`, the first at stored column `x` and
    // each next one `spacing` columns further.
    void placeSpaced(std::int64_t x, std::int64_t y, std::int64_t count, std::int64_t spacing, const std::uint8_t* rgb);

    // Where stored row `y` lies whole and in its own order in the result, so that a decoder can
    // write it there directly; nullptr when the orientation takes its pixels apart.
    std::uint8_t* rowInPlace(std::int64_t y);

    std::int64_t width() const { return width_; }  // upright
    std::int64_t height() const { return height_; }
    std::span<const std::uint8_t> bytes() const { return {bytes_.get(), size_}; }

private:
    // The result's memory, mapped for it alone so that it can ask for large pages.
    struct Unmap final {
        std::size_t size;
        void operator()(std::uint8_t* bytes) const;
    };

    std::int64_t width_;
    std::int64_t height_;
    std::size_t size_;
    std::unique_ptr<std::uint8_t[], Unmap> bytes_;
    std::uint8_t* pixels_;
    // Stored pixel (x, y) goes to pixels_ + origin_ + x * stepX_ + y * stepY_.
    std::ptrdiff_t origin_ = 0;
    std::ptrdiff_t stepX_ = 3;
    std::ptrdiff_t stepY_ = 0;
};

}  // namespace reader::pixels
