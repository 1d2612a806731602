#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>

namespace reader::pixels {

// Turns pixels described by an embedded ICC profile into sRGB with lcms2, for decoders that do
// their own colour matching.
class ColourMatch final {
public:
    // How the pixels handed over are laid out: grey or RGB, with or without an alpha sample
    // after the colour (passed over, not matched), 8 or 16 bits a sample in the machine's order.
    struct Layout final {
        int channels = 3;
        bool alpha = false;
        bool deep = false;
    };

    // Nothing when the profile cannot be read or does not describe pixels of the layout's
    // colour; such a profile is ignored, as viewers ignore it.
    static std::optional<ColourMatch> fromProfile(std::span<const std::uint8_t> profile, Layout layout);

    // Turns `count` pixels into 8-bit sRGB; `rgb` takes 3 bytes a pixel. Safe from several
    // threads at once.
    void toSrgb(const std::uint8_t* pixels, std::uint8_t* rgb, std::int64_t count) const;

    ColourMatch(ColourMatch&&) noexcept;
    ColourMatch& operator=(ColourMatch&&) noexcept;
    ~ColourMatch();

private:
    struct Transform;
    explicit ColourMatch(std::unique_ptr<Transform> transform);
    std::unique_ptr<Transform> transform_;
};

}  // namespace reader::pixels
