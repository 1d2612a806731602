/*
 * Converts pixels from an embedded profile's colours to 8-bit sRGB. A factory checks the profile
 * against the pixel layout and builds one lcms2 transform, or gives nothing if any step fails. The
 * conversion then splits a run of pixels among threads that share this transform. The layout sets
 * both the input format lcms2 is told and the byte step between pixels, so the two must change
 * together.
 */
#include "picture/colour.h"

#include <lcms2.h>

#include <algorithm>
#include <thread>
#include <utility>
#include <vector>

namespace reader::pixels {

namespace {

// Drops the message only: failures still show as null handles, which fromProfile checks.
void ignore(cmsContext, cmsUInt32Number, const char*) {}

// lcms2's own objects, each released once.
struct Context final {
    cmsContext handle = cmsCreateContext(nullptr, nullptr);
    ~Context() { if (handle) cmsDeleteContext(handle); }
};

// Needed only while the transform is being built; lcms2 lets profiles be closed once it exists.
struct Profile final {
    cmsHPROFILE handle;
    ~Profile() { if (handle) cmsCloseProfile(handle); }
};

}  // namespace

// The destructor's body runs before the members are destroyed, so the transform is deleted while
// its context still lives.
struct ColourMatch::Transform final {
    Context context;
    cmsHTRANSFORM handle = nullptr;
    std::size_t pixelSize = 0;
    ~Transform() { if (handle) cmsDeleteTransform(handle); }
};

ColourMatch::ColourMatch(std::unique_ptr<Transform> transform) : transform_(std::move(transform)) {}
// Defaulted here rather than in the header, because unique_ptr can delete a Transform only where
// the type is complete.
ColourMatch::ColourMatch(ColourMatch&&) noexcept = default;
ColourMatch& ColourMatch::operator=(ColourMatch&&) noexcept = default;
ColourMatch::~ColourMatch() = default;

std::optional<ColourMatch> ColourMatch::fromProfile(std::span<const std::uint8_t> profile, Layout layout) {
    auto transform = std::make_unique<Transform>();
    cmsContext context = transform->context.handle;
    if (!context) return std::nullopt;
    // A broken profile is the file's fault, not something to tell anyone about.
    cmsSetLogErrorHandlerTHR(context, ignore);
    const Profile input{cmsOpenProfileFromMemTHR(context, profile.data(), static_cast<cmsUInt32Number>(profile.size()))};
    if (!input.handle) return std::nullopt;
    const cmsColorSpaceSignature space = cmsGetColorSpace(input.handle);
    // A CMYK profile, or a grey one on RGB pixels, ends here.
    if (!(layout.channels == 3 && space == cmsSigRgbData) && !(layout.channels == 1 && space == cmsSigGrayData))
        return std::nullopt;
    const cmsUInt32Number format = COLORSPACE_SH(layout.channels == 3 ? PT_RGB : PT_GRAY) |
                                   CHANNELS_SH(layout.channels) | EXTRA_SH(layout.alpha ? 1 : 0) |
                                   BYTES_SH(layout.deep ? 2 : 1);
    const Profile srgb{cmsCreate_sRGBProfileTHR(context)};
    if (!srgb.handle) return std::nullopt;
    // No cache, so that one transform serves several threads.
    transform->handle = cmsCreateTransformTHR(context, input.handle, format, srgb.handle, TYPE_RGB_8,
                                              INTENT_PERCEPTUAL, cmsFLAGS_NOCACHE);
    if (!transform->handle) return std::nullopt;
    // Bytes from one input pixel to the next, alpha included: 16-bit RGB with alpha gives (3 + 1)
    // * 2 = 8.
    transform->pixelSize = (layout.channels + (layout.alpha ? 1 : 0)) * (layout.deep ? 2 : 1);
    return ColourMatch(std::move(transform));
}

void ColourMatch::toSrgb(const std::uint8_t* pixels, std::uint8_t* rgb, std::int64_t count) const {
    // Matching is the slowest step for a picture with a profile, so long runs are shared out
    // over a few threads; the transform keeps no state between pixels.
    constexpr std::int64_t share = 1 << 14;
    constexpr std::int64_t mostThreads = 4;
    // The lower bound of 1 keeps short runs on the calling thread and the division below away from
    // zero.
    const std::int64_t threads = std::clamp<std::int64_t>(count / share, 1, mostThreads);
    const std::int64_t part = count / threads;
    const auto match = [this, pixels, rgb](std::int64_t first, std::int64_t length) {
        cmsDoTransform(transform_->handle, pixels + first * transform_->pixelSize, rgb + first * 3,
                       static_cast<cmsUInt32Number>(length));
    };
    std::vector<std::jthread> helpers;
    // The last helper also takes the remainder: 50000 pixels make 3 threads and parts of 16666,
    // the last being 50000 - 33332 = 16668. Leaving the function joins the helpers, so `rgb` is
    // complete on return.
    for (std::int64_t t = 1; t < threads; ++t) helpers.emplace_back(match, t * part, t + 1 < threads ? part : count - t * part);
    match(0, part);
}

}  // namespace reader::pixels
