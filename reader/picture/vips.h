#pragma once

#include <vips/vips.h>

namespace reader::pixels {

// The part of libvips that pictures need, opened on first use rather than linked: libvips brings
// a hundred libraries, and linking them would slow every start of the reader, PDFs included.
struct Vips final {
    decltype(&::vips_foreign_find_load_buffer) findLoadBuffer;
    decltype(&::vips_image_new_from_buffer) newFromBuffer;
    decltype(&::vips_image_get_typeof) getTypeof;
    decltype(&::vips_image_get_int) getInt;
    decltype(&::vips_image_guess_interpretation) guessInterpretation;
    decltype(&::vips_image_hasalpha) hasAlpha;
    decltype(&::vips_icc_transform) iccTransform;
    decltype(&::vips_colourspace) colourspace;
    decltype(&::vips_extract_band) extractBand;
    decltype(&::vips_flatten) flatten;
    decltype(&::vips_cast) cast;
    decltype(&::vips_array_double_newv) arrayDouble;
    decltype(&::vips_area_unref) areaUnref;
    decltype(&::vips_concurrency_set) concurrencySet;
    decltype(&::vips_sink) sink;
    decltype(&::vips_error_buffer) errorBuffer;
    decltype(&::vips_error_clear) errorClear;
    decltype(&::g_object_unref) unref;
};

// libvips, started once with its loaders limited to pictures, its messages silenced and its
// optional modules left unloaded (the HEIF one is loaded when `heif` asks for it). Ends the
// process when libvips cannot be had.
const Vips& vips(bool heif);

// One reference to a libvips image, let go of when it goes.
class Image final {
public:
    Image() = default;
    explicit Image(VipsImage* image) : image_(image) {}
    Image(Image&& other) noexcept : image_(other.image_) { other.image_ = nullptr; }
    Image& operator=(Image&& other) noexcept;
    ~Image();

    VipsImage* get() const { return image_; }
    VipsImage* operator->() const { return image_; }
    explicit operator bool() const { return image_ != nullptr; }

private:
    VipsImage* image_ = nullptr;
};

}  // namespace reader::pixels
