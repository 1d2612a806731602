#include "picture/canvas.h"

#include <sys/mman.h>

#include <cstring>

#include "base/base.h"

namespace reader::pixels {

namespace {

void putBigEndian(std::uint8_t* at, std::uint32_t value) {
    at[0] = static_cast<std::uint8_t>(value >> 24);
    at[1] = static_cast<std::uint8_t>(value >> 16);
    at[2] = static_cast<std::uint8_t>(value >> 8);
    at[3] = static_cast<std::uint8_t>(value);
}

// Where stored pixel (x, y) lands in the upright rows: at origin + x * x-step + y * y-step bytes.
struct Steps final {
    std::ptrdiff_t origin;
    std::ptrdiff_t x;
    std::ptrdiff_t y;
};

Steps stepsFor(std::int64_t orientation, std::int64_t width, std::int64_t height) {
    const std::ptrdiff_t pixel = 3;
    const std::ptrdiff_t lastX = width - 1;
    const std::ptrdiff_t lastY = height - 1;
    const std::ptrdiff_t row = pixel * width;        // an upright row when the picture stays up
    const std::ptrdiff_t sideRow = pixel * height;   // an upright row when it is turned on its side
    switch (orientation) {
    case 2:  // mirrored left to right
        return {lastX * pixel, -pixel, row};
    case 3:  // turned half round
        return {lastY * row + lastX * pixel, -pixel, -row};
    case 4:  // mirrored top to bottom
        return {lastY * row, pixel, -row};
    case 5:  // mirrored across the top-left to bottom-right diagonal
        return {0, sideRow, pixel};
    case 6:  // turned a quarter clockwise: the top row becomes the right column
        return {lastY * pixel, sideRow, -pixel};
    case 7:  // mirrored across the top-right to bottom-left diagonal
        return {lastX * sideRow + lastY * pixel, -sideRow, -pixel};
    case 8:  // turned a quarter counter-clockwise
        return {lastX * sideRow, -sideRow, pixel};
    default:
        return {0, pixel, row};
    }
}

}  // namespace

Canvas::Canvas(std::int64_t width, std::int64_t height, std::int64_t orientation) {
    // Tags 5 to 8 turn the picture on its side; every other value, 0 and 9 included, leaves it.
    const bool sideways = orientation >= 5 && orientation <= 8;
    width_ = sideways ? height : width;
    height_ = sideways ? width : height;
    size_ = 8 + 3 * static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_);
    // Filled by the decoder, so never cleared first. Large pages take far fewer faults while
    // it is filled, and far fewer lookups when a turned picture is written column by column.
    void* memory = mmap(nullptr, size_, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (memory == MAP_FAILED) unreadable();
    madvise(memory, size_, MADV_HUGEPAGE);
    bytes_ = {static_cast<std::uint8_t*>(memory), Unmap{size_}};
    putBigEndian(bytes_.get(), static_cast<std::uint32_t>(width_));
    putBigEndian(bytes_.get() + 4, static_cast<std::uint32_t>(height_));
    pixels_ = bytes_.get() + 8;

    const Steps steps = stepsFor(orientation, width, height);
    origin_ = steps.origin;
    stepX_ = steps.x;
    stepY_ = steps.y;
}

void Canvas::Unmap::operator()(std::uint8_t* bytes) const { munmap(bytes, size); }

void Canvas::place(std::int64_t x, std::int64_t y, std::int64_t count, std::int64_t rows,
                   const std::uint8_t* rgb, std::ptrdiff_t stride) {
    std::uint8_t* const start = pixels_ + origin_ + x * stepX_ + y * stepY_;
    if (stepX_ == 3) {
        for (std::int64_t r = 0; r < rows; ++r) std::memcpy(start + r * stepY_, rgb + r * stride, 3 * count);
    } else if (stepX_ == -3) {
        for (std::int64_t r = 0; r < rows; ++r) {
            std::uint8_t* to = start + r * stepY_;
            const std::uint8_t* from = rgb + r * stride;
            for (std::int64_t i = 0; i < count; ++i, to -= 3, from += 3) std::memcpy(to, from, 3);
        }
    } else {
        // On its side a stored column becomes an upright row: walk the columns so that each
        // pass writes one run of neighbouring bytes.
        for (std::int64_t i = 0; i < count; ++i) {
            std::uint8_t* to = start + i * stepX_;
            const std::uint8_t* from = rgb + 3 * i;
            for (std::int64_t r = 0; r < rows; ++r, to += stepY_, from += stride) std::memcpy(to, from, 3);
        }
    }
}

void Canvas::placeSpaced(std::int64_t x, std::int64_t y, std::int64_t count, std::int64_t spacing,
                         const std::uint8_t* rgb) {
    std::uint8_t* to = pixels_ + origin_ + x * stepX_ + y * stepY_;
    const std::ptrdiff_t step = spacing * stepX_;
    for (std::int64_t i = 0; i < count; ++i, to += step, rgb += 3) std::memcpy(to, rgb, 3);
}

std::uint8_t* Canvas::rowInPlace(std::int64_t y) {
    return stepX_ == 3 ? pixels_ + origin_ + y * stepY_ : nullptr;
}

}  // namespace reader::pixels
