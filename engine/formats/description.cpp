/*
 * Recognises a file's kind by its first bytes, has a separate reader process read it, and turns
 * the reader's output into a JSON description. PDF output is collected whole and then parsed,
 * while picture output is digested and averaged as it arrives, so no full copy of the pixels is
 * kept. Descriptions that come from elsewhere must pass valid() before shownDigest() reduces them
 * to a digest.
 */
#include "formats/description.h"

#include "base/crypto.h"
#include "formats/readerprocess.h"

#include <algorithm>
#include <cstring>

namespace description {
namespace {

// The reader's page rendering, one grey byte a pixel. Both sizes must stay multiples of the
// thumb's 24 × 32, giving cells of 4 × 4 pixels.
constexpr int renderWidth = 96, renderHeight = 128;
constexpr std::size_t maxPdfOutput = 256u << 20;

// substr stops at the end of a short view, so input shorter than the prefix simply does not match.
bool startsWith(std::string_view bytes, std::string_view prefix) { return bytes.substr(0, prefix.size()) == prefix; }

// The words of a line, one space between them.
std::string words(std::string_view text) {
    std::string out;
    bool gap = false;
    for (char c : text) {
        if (c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v') {
            // A gap is only remembered here and written before the next visible character, so
            // white space at the start and end vanishes: "  a \t b " becomes "a b".
            gap = !out.empty();
            continue;
        }
        if (gap) out += ' ';
        gap = false;
        out += c;
    }
    return out;
}

std::string text(const nlohmann::json& value) { return value.is_string() ? value.get<std::string>() : ""; }

// The coarse rendering squeezed into 24 × 32 cells of 16 greys, two cells a byte.
std::string pageThumb(const std::string& grey) {
    // 768 cells at two a byte make 384 bytes. The loops index grey without a check, so it must
    // hold all 96 × 128 bytes.
    std::string packed(pageThumbWidth * pageThumbHeight / 2, '\0');
    const int cellWidth = renderWidth / pageThumbWidth, cellHeight = renderHeight / pageThumbHeight;
    for (int cy = 0; cy < pageThumbHeight; ++cy) {
        for (int cx = 0; cx < pageThumbWidth; ++cx) {
            unsigned sum = 0;
            for (int y = 0; y < cellHeight; ++y) {
                for (int x = 0; x < cellWidth; ++x) {
                    sum += static_cast<unsigned char>(grey[(cy * cellHeight + y) * renderWidth + cx * cellWidth + x]);
                }
            }
            // The average of 16 pixels, 0 to 255, cut to its upper four bits: 200 becomes 12.
            unsigned level = (sum / (cellWidth * cellHeight)) >> 4;
            int cell = cy * pageThumbWidth + cx;
            // Even cells take the upper half of the byte and odd cells the lower, so levels 12 and
            // 3 pack into 0xC3.
            packed[cell / 2] = static_cast<char>(packed[cell / 2] | (cell % 2 == 0 ? level << 4 : level));
        }
    }
    return crypto::base64(packed);
}

}  // namespace

// The head should hold the file's first 1024 bytes, since a PDF's mark may stand anywhere within
// them. Marks containing a zero byte are given with their length, because a plain literal would
// end at the zero.
Kind kindOf(std::string_view head) {
    // Every picture a viewer decodes: a JPEG whose start marker is followed by stray bytes, and the
    // large form of TIFF, too, which the reader reads.
    if (startsWith(head, "\x89PNG\r\n\x1a\n") || startsWith(head, "\xFF\xD8") || startsWith(head, "GIF87a") ||
        startsWith(head, "GIF89a") || startsWith(head, std::string_view("II*\0", 4)) ||
        startsWith(head, std::string_view("MM\0*", 4)) || startsWith(head, std::string_view("II+\0", 4)) ||
        startsWith(head, std::string_view("MM\0+", 4)) ||
        (startsWith(head, "RIFF") && head.substr(8, 4) == "WEBP")) {
        return Kind::picture;
    }
    // The ISO media pictures: HEIF, HEIC and AVIF.
    if (head.size() >= 12 && head.substr(4, 4) == "ftyp") {
        std::string_view brand = head.substr(8, 4);
        for (std::string_view known : {"heic", "heix", "mif1", "msf1", "avif", "heim", "heis", "avis"}) {
            if (brand == known) return Kind::picture;
        }
    }
    // Only after the pictures, whose marks stand at the very start: a picture viewer reads a
    // picture that holds a PDF further in as the picture it is.
    if (head.substr(0, 1024).find("%PDF-") != std::string_view::npos) return Kind::pdf;
    return Kind::other;
}

// Everything but a PDF gets the picture mode, Kind::other included, just as read() treats it.
const char* modeOf(Kind kind) { return kind == Kind::pdf ? "pdf" : "picture"; }

nlohmann::json fromPdf(std::string_view output) {
    // With exceptions turned off, malformed JSON gives a discarded value, which is not an object
    // and so fails the next test.
    const nlohmann::json document = nlohmann::json::parse(output, nullptr, false);
    if (!document.is_object() || !document.contains("pages") || !document["pages"].is_array() ||
        document["pages"].empty()) {
        return nullptr;
    }
    nlohmann::json pages = nlohmann::json::array();
    for (const nlohmann::json& page : document["pages"]) {
        // One page of the wrong form rejects the whole document, so that a description never
        // silently lacks a page. The two numbers in ops become "hidden" and "images", in that
        // order.
        if (!page.is_object() || !page.contains("lines") || !page["lines"].is_array() || !page.contains("img") ||
            !page["img"].is_string() || !page.contains("ops") || !page["ops"].is_array() || page["ops"].size() != 2 ||
            !page["ops"][0].is_number_integer() || !page["ops"][1].is_number_integer()) {
            return nullptr;
        }
        auto grey = crypto::fromBase64(page["img"].get<std::string>());
        // Exactly 12288 bytes, which pageThumb() relies on.
        if (!grey || grey->size() != static_cast<std::size_t>(renderWidth * renderHeight)) return nullptr;

        nlohmann::json lines = nlohmann::json::array();
        for (const nlohmann::json& line : page["lines"]) {
            // An entry without usable text turns into an empty string and is dropped, so blank
            // lines never count as a difference.
            std::string said = words(line.is_object() && line.contains("t") ? text(line["t"]) : "");
            if (!said.empty()) lines.push_back(said);
        }
        nlohmann::json notes = nlohmann::json::array();
        if (page.contains("alist") && page["alist"].is_array()) {
            for (const nlohmann::json& note : page["alist"]) {
                if (!note.is_object()) continue;
                // A note is five strings by position: sub, target, contents, field, val. A missing
                // one becomes an empty string to keep the places, as valid() demands five and
                // shownDigest() hashes them in this order.
                notes.push_back({text(note.value("sub", nlohmann::json())), text(note.value("target", nlohmann::json())),
                                 words(text(note.value("contents", nlohmann::json()))),
                                 text(note.value("field", nlohmann::json())),
                                 words(text(note.value("val", nlohmann::json())))});
            }
        }
        crypto::Hash look = crypto::hash(*grey);
        pages.push_back({{"lines", lines},
                         {"look", crypto::hex(std::string_view(reinterpret_cast<const char*>(look.data()), 16))},
                         {"thumb", pageThumb(*grey)},
                         {"notes", notes},
                         {"hidden", page["ops"][0]},
                         {"images", page["ops"][1]}});
    }
    nlohmann::json info = nlohmann::json::object();
    if (document.contains("info") && document["info"].is_object()) {
        // All four keys are written even when the reader gave none, because valid() requires each
        // of them.
        for (const char* key : {"title", "author", "subject", "keywords"}) {
            info[key] = text(document["info"].value(key, nlohmann::json()));
        }
    }
    return {{"kind", "pdf"}, {"pages", pages}, {"info", info}};
}

// Expects eight bytes of size, then three bytes a pixel, row by row. Pieces may break anywhere,
// even inside the size or a pixel. False means the stream is not of this form, and every later
// call then returns false too.
bool PictureDescriber::add(std::string_view bytes) {
    if (broken_) return false;
    while (header_.size() < 8 && !bytes.empty()) {
        header_ += bytes.front();
        bytes.remove_prefix(1);
        if (header_.size() == 8) {
            // The cast to unsigned char comes first; a negative char would otherwise spread its
            // sign over the upper bytes.
            const auto at = [&](int i) { return static_cast<std::uint32_t>(static_cast<unsigned char>(header_[i])); };
            // Both sizes are big-endian: the bytes 0, 0, 2, 128 give 640.
            width_ = at(0) << 24 | at(1) << 16 | at(2) << 8 | at(3);
            height_ = at(4) << 24 | at(5) << 16 | at(6) << 8 | at(7);
            // Zero would later be a divisor, and the upper limit bounds the work and the
            // per-column table.
            if (width_ == 0 || height_ == 0 || width_ > 60000 || height_ > 60000) {
                broken_ = true;
                return false;
            }
            expected_ = 3ull * width_ * height_;
            sums_.assign(pictureThumbSide * pictureThumbSide, 0);
            counts_.assign(pictureThumbSide * pictureThumbSide, 0);
            cellOfColumn_.resize(width_);
            for (std::uint32_t x = 0; x < width_; ++x) {
                // Worked out once per column to spare a division per pixel. At width 640 each cell
                // spans 20 columns, and column 639 falls in cell 31.
                cellOfColumn_[x] = static_cast<unsigned>(std::uint64_t(x) * pictureThumbSide / width_);
            }
        }
    }
    if (bytes.empty()) return true;
    // Tested before anything is counted, so pixel() can never run past the last row and out of the
    // grid.
    if (seen_ + bytes.size() > expected_) {
        broken_ = true;
        return false;
    }
    digest_.add(bytes);
    seen_ += bytes.size();
    for (char byte : bytes) {
        // A pixel split between two pieces waits here for its remaining bytes.
        partial_[partialSize_++] = static_cast<unsigned char>(byte);
        if (partialSize_ == 3) {
            pixel(partial_[0], partial_[1], partial_[2]);
            partialSize_ = 0;
        }
    }
    return true;
}

void PictureDescriber::pixel(unsigned char red, unsigned char green, unsigned char blue) {
    const unsigned cell = rowCell_ + cellOfColumn_[x_];
    // The weights add up to 1000, so white stays 255 and the result always fits a byte.
    sums_[cell] += (299u * red + 587u * green + 114u * blue) / 1000u;
    counts_[cell] += 1;
    if (++x_ == width_) {
        x_ = 0;
        ++y_;
        // Index of the first cell in the new row's line of the grid. After the last row it is
        // 1024, outside the grid, but no pixel follows.
        rowCell_ = static_cast<unsigned>(std::uint64_t(y_) * pictureThumbSide / height_) * pictureThumbSide;
    }
}

nlohmann::json PictureDescriber::finish() {
    // Too few bytes are as wrong as too many: a stream that stopped early gives null, not a
    // description of half a picture.
    if (broken_ || header_.size() != 8 || seen_ != expected_) return nullptr;
    std::string thumb(pictureThumbSide * pictureThumbSide, '\0');
    // Cell 0 always holds the first pixel, so there is a value to pass on. The left neighbour is
    // simply the cell before, so in a picture lower than the grid an empty row repeats the last
    // cell of the row above.
    for (std::size_t i = 0; i < thumb.size(); ++i) {
        // A picture narrower than the grid leaves cells empty; they take their left neighbour.
        thumb[i] = counts_[i] ? static_cast<char>(sums_[i] / counts_[i]) : (i > 0 ? thumb[i - 1] : '\xff');
    }
    crypto::Hash pixels = digest_.finish();
    return {{"kind", "picture"},
            {"width", width_},
            {"height", height_},
            {"pixels", crypto::hex(pixels)},
            {"thumb", crypto::base64(thumb)}};
}

// Runs the reader in the mode for this kind and translates how it ended. A description is made
// only when the reader finished; after any other ending it stays null.
Shown read(Kind kind, const std::string& path, std::uint64_t count) {
    Shown shown;
    readerprocess::Ending ending;
    if (kind == Kind::pdf) {
        std::string output;
        ending = readerprocess::run("pdf", path, count, [&](std::string_view piece) {
            output.append(piece);
            // False once the collected output exceeds 256 MiB, which bounds the memory a single
            // document can take.
            return output.size() <= maxPdfOutput;
        });
        if (ending.kind == readerprocess::Ending::Kind::done) shown.description = fromPdf(output);
    } else {
        PictureDescriber describer;
        ending = readerprocess::run("picture", path, count, [&](std::string_view piece) { return describer.add(piece); });
        if (ending.kind == readerprocess::Ending::Kind::done) shown.description = describer.finish();
    }
    switch (ending.kind) {
        case readerprocess::Ending::Kind::done:
            // The reader may finish and still have written something of the wrong form, which
            // counts as unreadable.
            shown.outcome = shown.description.is_null() ? Shown::Outcome::unreadable : Shown::Outcome::read;
            break;
        case readerprocess::Ending::Kind::declined:
            shown.outcome = Shown::Outcome::declined;
            shown.sentence = ending.sentence;
            break;
        case readerprocess::Ending::Kind::absent:
            shown.outcome = Shown::Outcome::absent;
            break;
        case readerprocess::Ending::Kind::slow:
            shown.outcome = Shown::Outcome::slow;
            break;
        case readerprocess::Ending::Kind::unreadable:
            shown.outcome = Shown::Outcome::unreadable;
            break;
    }
    return shown;
}

// Tests that the fields are present and of the right type, not what they say: the length of a
// thumb or the digits of a digest are not looked at. Extra keys are allowed.
bool valid(const nlohmann::json& d) {
    using nlohmann::json;
    const auto all = [](const json& list, auto test) {
        return list.is_array() && std::all_of(list.begin(), list.end(), test);
    };
    const auto isString = [](const json& v) { return v.is_string(); };
    // The key must be looked for first, since reading a missing key from a const object is
    // undefined in this library.
    const auto has = [](const json& object, const char* key, auto test) {
        return object.contains(key) && test(object[key]);
    };
    const auto isInteger = [](const json& v) { return v.is_number_integer(); };
    // Parsed whole numbers from zero up are stored as unsigned, so negative numbers and fractions
    // fail here.
    const auto isPositive = [](const json& v) { return v.is_number_unsigned() && v.get<std::uint64_t>() > 0; };
    if (!d.is_object() || !d.contains("kind") || !d["kind"].is_string()) return false;
    if (d["kind"] == "picture") {
        return has(d, "width", isPositive) && has(d, "height", isPositive) && has(d, "pixels", isString) &&
               has(d, "thumb", isString);
    }
    if (d["kind"] != "pdf" || !has(d, "info", [](const json& v) { return v.is_object(); })) return false;
    for (const char* key : {"title", "author", "subject", "keywords"}) {
        if (!has(d["info"], key, isString)) return false;
    }
    return has(d, "pages", [&](const json& pages) {
        // An empty list passes all(), so a page may have no lines or notes, but a document without
        // pages is refused here.
        return !pages.empty() && all(pages, [&](const json& page) {
            return page.is_object() && has(page, "lines", [&](const json& v) { return all(v, isString); }) &&
                   has(page, "look", isString) && has(page, "thumb", isString) && has(page, "hidden", isInteger) &&
                   has(page, "images", isInteger) &&
                   has(page, "notes", [&](const json& notes) {
                       return all(notes, [&](const json& note) { return note.size() == 5 && all(note, isString); });
                   });
        });
    });
}

// Needs a description that valid() has accepted, as the fields are read without a check.
std::string shownDigest(const nlohmann::json& description) {
    nlohmann::json shown;
    if (description.value("kind", "") == "pdf") {
        shown["pages"] = nlohmann::json::array();
        for (const auto& page : description["pages"]) {
            // Only lines, look and notes count. Two PDFs that differ just in title, thumb or the
            // hidden and images numbers get the same digest.
            shown["pages"].push_back({page["lines"], page["look"], page["notes"]});
        }
    } else {
        // The size is included because the pixel digest covers the pixel bytes alone: 2 × 8 and 4
        // × 4 pictures of one colour have the same bytes.
        shown = {description["width"], description["height"], description["pixels"]};
    }
    return crypto::hex(crypto::hash(shown.dump()));
}

}  // namespace description
