#pragma once

#include "base/crypto.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// What a PDF or a picture shows, kept small enough to travel inside a seal and complete enough
// to say later what changed:
//   a PDF:     {"kind":"pdf","pages":[{"lines":[...],"look":..,"thumb":..,"notes":[...],
//               "hidden":n,"images":n}],"info":{...}}
//   a picture: {"kind":"picture","width":w,"height":h,"pixels":..,"thumb":..}
// "look" and "pixels" are digests of the reader's coarse page rendering and of the picture's
// pixels; "thumb" is a small grey copy (24 × 32 cells of 16 greys for a page, 32 × 32 cells of
// 256 greys for a picture), enough to say where something looks different.
namespace description {

enum class Kind { pdf, picture, other };

// Tells PDFs and the common picture formats from other files by their first bytes.
Kind kindOf(std::string_view head);
const char* modeOf(Kind kind);

struct Shown {
    enum class Outcome { read, declined, unreadable, absent, slow };
    Outcome outcome = Outcome::unreadable;
    nlohmann::json description;  // when read
    std::string sentence;        // when declined: the reader's own sentence
};

// Has the reader read the first `count` bytes of the file at `path`.
Shown read(Kind kind, const std::string& path, std::uint64_t count);

// Descriptions from the reader's output; null when the output is not of the agreed form.
nlohmann::json fromPdf(std::string_view output);

// A picture's description, built as the reader's pixels stream in.
class PictureDescriber final {
public:
    bool add(std::string_view bytes);
    // Null when the output did not have the agreed form.
    nlohmann::json finish();

private:
    void pixel(unsigned char red, unsigned char green, unsigned char blue);

    std::string header_;
    std::uint32_t width_ = 0;
    std::uint32_t height_ = 0;
    std::uint64_t expected_ = 0;
    std::uint64_t seen_ = 0;
    std::uint32_t x_ = 0;
    std::uint32_t y_ = 0;
    unsigned char partial_[3] = {};
    int partialSize_ = 0;
    std::vector<std::uint64_t> sums_;
    std::vector<std::uint64_t> counts_;
    std::vector<unsigned> cellOfColumn_;
    unsigned rowCell_ = 0;
    bool broken_ = false;
    crypto::Digest digest_;
};

// Whether a description from a seal has the form above, so that comparing it is safe.
bool valid(const nlohmann::json& description);

// A digest of what a description shows, the same for any two files that show the same.
std::string shownDigest(const nlohmann::json& description);

// Sizes of the small grey copies.
inline constexpr int pageThumbWidth = 24, pageThumbHeight = 32;
inline constexpr int pictureThumbSide = 32;

}  // namespace description
