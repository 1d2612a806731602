#include "picture/vipspicture.h"

#include <cstring>
#include <optional>
#include <vector>

#include "picture/apng.h"
#include "picture/exif.h"
#include "picture/header.h"
#include "picture/vips.h"
#include "picture/webpframes.h"

namespace reader::pixels {

namespace {

// The one loader each format may be read with.
const char* loaderFor(Format format) {
    switch (format) {
    case Format::jpeg: return "VipsForeignLoadJpegBuffer";
    case Format::png: return "VipsForeignLoadPngBuffer";
    case Format::gif: return "VipsForeignLoadNsgifBuffer";
    case Format::webp: return "VipsForeignLoadWebpBuffer";
    case Format::tiff: return "VipsForeignLoadTiffBuffer";
    case Format::heif: return "VipsForeignLoadHeifBuffer";
    case Format::none: break;
    }
    return "";
}

// Sequential access, so that the loaders that can stream do; the others decode into memory,
// never to a temporary file (see the disc threshold where libvips starts).
Image open(const Vips& v, Content content, VipsFailOn failOn) {
    VipsImage* image = v.newFromBuffer(content.data(), content.size(), "", "access", VIPS_ACCESS_SEQUENTIAL,
                                       "fail_on", failOn, nullptr);
    v.errorClear();
    return Image(image);
}

std::int64_t pictures(const Vips& v, Content content, Format format, const Image& image) {
    if (format == Format::png) return pngPictures(content);
    int pages = 1;
    if (v.getTypeof(image.get(), VIPS_META_N_PAGES)) v.getInt(image.get(), VIPS_META_N_PAGES, &pages);
    return pages;
}

std::int64_t orientation(const Vips& v, const Image& image) {
    int tag = 1;
    if (v.getTypeof(image.get(), VIPS_META_ORIENTATION)) v.getInt(image.get(), VIPS_META_ORIENTATION, &tag);
    return tag;
}

// The stages from the decoded image to three bands of 8-bit sRGB, each image held until the
// pixels have been drawn.
class Pipeline final {
public:
    Pipeline(const Vips& v, VipsImage* decoded) : v_(v), last_(decoded) {}

    // Matches colours into sRGB with the embedded profile, or by the image's colour space when
    // it has none or one that cannot be used, then lays the picture on white.
    bool build() {
        const bool deep = last_->BandFmt != VIPS_FORMAT_UCHAR;
        VipsImage* out = nullptr;
        // 16 bits first when the source has them: at 8 an alpha band of 16 bits is cut off, not scaled.
        if (v_.getTypeof(last_, VIPS_META_ICC_NAME) &&
            v_.iccTransform(last_, &out, "srgb", "embedded", TRUE, "intent", VIPS_INTENT_PERCEPTUAL, "depth",
                            deep ? 16 : 8, nullptr) == 0)
            keep(out);
        v_.errorClear();
        if (!step(v_.colourspace(last_, &out, VIPS_INTERPRETATION_sRGB, "source_space",
                                 v_.guessInterpretation(last_), nullptr), out))
            return false;
        if (last_->Bands < 3) return false;
        if (last_->Bands > 4 && !step(v_.extractBand(last_, &out, 0, "n", 4, nullptr), out)) return false;
        if (last_->Bands == 4) {
            // On the sRGB values themselves, as a bitmap in sRGB blends, not in linear light.
            VipsArrayDouble* white = v_.arrayDouble(3, 255.0, 255.0, 255.0);
            const int failed = v_.flatten(last_, &out, "background", white, "max_alpha", 255.0, nullptr);
            v_.areaUnref(reinterpret_cast<VipsArea*>(white));
            if (!step(failed, out)) return false;
        }
        return last_->BandFmt == VIPS_FORMAT_UCHAR || step(v_.cast(last_, &out, VIPS_FORMAT_UCHAR, nullptr), out);
    }

    VipsImage* last() const { return last_; }

private:
    void keep(VipsImage* image) {
        stages_.emplace_back(image);
        last_ = image;
    }

    bool step(int failed, VipsImage*& out) {
        v_.errorClear();
        if (failed) return false;
        keep(out);
        return true;
    }

    const Vips& v_;
    VipsImage* last_;
    std::vector<Image> stages_;
};

int placeRegion(VipsRegion* region, void*, void* canvas, void*, gboolean*) {
    const VipsRect& area = region->valid;
    static_cast<Canvas*>(canvas)->place(area.left, area.top, area.width, area.height,
                                        reinterpret_cast<const std::uint8_t*>(region->data),
                                        static_cast<std::ptrdiff_t>(region->bpl));
    return 0;
}

// Decodes the whole picture into the canvas; false when the decoder stops with an error.
bool draw(const Vips& v, const Image& image, Canvas& canvas, VipsFailOn failOn) {
    Pipeline pipeline(v, image.get());
    if (!pipeline.build()) return false;
    bool drawn = v.sink(pipeline.last(), nullptr, placeRegion, nullptr, &canvas, nullptr) == 0;
    // libvips 8.14 now and then reports a strip that failed as a success, but always leaves its
    // message behind; a lenient decoder leaves messages when it carries on, so only a strict
    // one is held to them.
    if (failOn != VIPS_FAIL_ON_NONE && v.errorBuffer()[0] != '\0') drawn = false;
    v.errorClear();
    return drawn;
}

// A GIF's logical screen, the size its frames are laid on: the decoder may give the size of the
// frames alone, and a huge screen with one small frame is a huge picture all the same.
std::optional<StoredSize> gifScreen(Content content) {
    if (content.size() < 10) return std::nullopt;
    const StoredSize screen{content[6] | (content[7] << 8), content[8] | (content[9] << 8)};
    // A screen of no size leaves the frames' own sizes to the decoder.
    if (screen.width == 0 || screen.height == 0) return std::nullopt;
    return screen;
}

}  // namespace

Canvas vipsPicture(Content content, Format format) {
    if (format == Format::none) unreadable();
    const Vips& v = vips(format == Format::heif);
    openNoMore();
    const char* loader = v.findLoadBuffer(content.data(), content.size());
    v.errorClear();
    if (!loader || std::strcmp(loader, loaderFor(format)) != 0) unreadable();

    if (format == Format::webp)
        if (const auto frames = webpFrames(content); frames && *frames > 1) admit({*frames, 1, 1, 1});

    // A strict decoder stops where the data runs out; a lenient one carries on to the end, so
    // a file that only the lenient one reads is a cut file that still shows a picture.
    Image strict = open(v, content, VIPS_FAIL_ON_TRUNCATED);
    const VipsFailOn failOn = strict ? VIPS_FAIL_ON_TRUNCATED : VIPS_FAIL_ON_NONE;
    const Image image = strict ? std::move(strict) : open(v, content, VIPS_FAIL_ON_NONE);
    const std::optional<StoredSize> screen = format == Format::gif ? gifScreen(content) : std::nullopt;
    if (!image) {
        // libvips takes no side above ten million; such a TIFF is too large, not unreadable.
        if (format == Format::tiff)
            if (const auto size = tiffSize(content)) admit({1, size->width, size->height, 1});
        if (screen) admit({1, screen->width, screen->height, 1});
        unreadable();
    }
    const Header header{pictures(v, content, format, image), image->Xsize, image->Ysize, orientation(v, image)};
    admit(header);
    if (screen) admit({header.count, screen->width, screen->height, 1});

    Canvas canvas(header.width, header.height, header.orientation);
    if (draw(v, image, canvas, failOn)) {
        if (failOn == VIPS_FAIL_ON_NONE) incomplete();
        return canvas;
    }
    if (failOn == VIPS_FAIL_ON_NONE) unreadable();
    const Image lenient = open(v, content, VIPS_FAIL_ON_NONE);
    if (!lenient || lenient->Xsize != image->Xsize || lenient->Ysize != image->Ysize ||
        !draw(v, lenient, canvas, VIPS_FAIL_ON_NONE))
        unreadable();
    incomplete();
}

}  // namespace reader::pixels
