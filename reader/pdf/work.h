#pragma once

#include "pdf/fitz.h"

#include <cstdint>
#include <map>
#include <set>
#include <utility>

namespace reader::paper {

// The work MuPDF may spend on one page, and on a whole document: about a second of one core, and
// a few seconds, where a real page needs a small part of it.
inline constexpr std::int64_t mostWorkOfAPage = std::int64_t{32} << 20;
inline constexpr std::int64_t mostWork = std::int64_t{256} << 20;

// The work a page costs MuPDF, in units of about one path segment flattened: every painting,
// segment, glyph and tile cell, and the pixels drawn and the image pixels decoded, by the
// sixty-four. Counted as the page's content runs into its display lists and again as the lists
// are drawn, so that a file of a few kilobytes cannot hold a reading for minutes.
class Meter final {
public:
    // At most limit units; past them every further painting fails.
    explicit Meter(std::int64_t limit) : limit(limit) {}

    std::int64_t spent() const { return used; }
    bool over() const { return beyond; }
    // Handed to MuPDF's interpreter and list runs, which stop once it is aborted.
    fz_cookie* cookie() { return &progress; }

    // Adds units (none, to check the meter); past the limit, marks the meter and throws (MuPDF's
    // abort).
    void spend(fz_context* context, std::int64_t units);

    // Adds the work of reading or decoding bytes of a stream. Throws as spend does.
    void spendBytes(fz_context* context, std::size_t bytes);

    // The units one drawing of a mesh shading costs, found once for each shading by decoding its
    // mesh (the decoding spent as bytes). Throws as spend does.
    std::int64_t meshCost(fz_context* context, fz_shade* shade);

    // The units one glyph of a Type 3 font costs when it is drawn, found once for each glyph by
    // running its list. Throws as spend does.
    std::int64_t glyphCost(fz_context* context, fz_font* font, int glyph);

private:
    std::int64_t limit;
    std::int64_t used = 0;
    bool beyond = false;
    fz_cookie progress{};
    std::int64_t bytes = 0;  // read or decoded, not yet spent as a whole unit
    std::map<std::pair<const fz_font*, int>, std::int64_t> glyphs;
    std::map<const fz_shade*, std::int64_t> meshes;
    std::set<std::pair<const fz_font*, int>> measuring;
};

// A device that spends the meter for everything painted into it and passes it on to target
// (nothing, when target is null). drawing counts the pixels painted too, the device space then
// being the bitmap's, width × height.
fz_device* meteredDevice(fz_context* context, fz_device* target, Meter& meter, fz_irect bitmap,
                         bool drawing);

}  // namespace reader::paper
