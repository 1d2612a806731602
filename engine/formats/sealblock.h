#pragma once

#include "formats/signedtext.h"

#include <cstdint>
#include <string>
#include <string_view>

// The seal that a sealed copy carries after the original bytes, where PDF readers and picture
// viewers do not look:
//
//   "\n%TOLVANE-SEAL 2\n" text "\n" signature "\n%TOLVANE-SEAL-END " length " " tail-length "\n" tail
//
// The text is the seal's JSON and the signature its Ed25519 signature, both in lower-case
// hexadecimal, so that nothing a file's author puts into the seal (a title, the words of a page)
// can be read by a lenient PDF or picture parser as syntax of its own: no letters but a to f, no
// spaces, no delimiters. The length is the encoded text's byte count in ten digits, and the tail,
// for a PDF, a copy of its last "startxref" lines, so that PDF readers still find the document's
// end where they look for it. Format 1, still read, held the JSON and a base64 signature as they
// are.
namespace sealblock {

inline constexpr int format = 2;

// The largest seal text that is written, so that every seal can be found again.
inline constexpr std::size_t maxText = 3u << 20;

// The block in the given format; the engine writes only the current one.
std::string make(const Signed& seal, std::string_view tail, int version = format);

struct Found {
    enum class Kind {
        none,      // no seal
        whole,     // a seal that ends the file
        added,     // a whole seal with other bytes after it
        broken,    // the start of a seal whose parts do not fit together
        newer,     // a seal of a later format
    };
    Kind kind = Kind::none;
    int version = 0;          // the format of a whole or added seal
    std::uint64_t start = 0;  // where the seal begins: the original ends here
    std::uint64_t end = 0;    // where it ends
    Signed seal;
    std::string tail;
    std::string problem;  // for a broken seal, what is wrong, for the technical details
};

// Looks for a seal anywhere in the file, the last whole one first, so that however many bytes
// follow a seal it is still found; fails with std::system_error when the file cannot be read.
Found locate(int fd, std::uint64_t size);
// The same, in a whole file already read into memory.
Found locate(std::string_view whole);

// The PDF tail for an original whose last bytes are `end`: the last "startxref" and offset in its
// last 1024 bytes, where PDF readers look for it, or nothing when there is none there. Any file
// gets it, since a viewer reads a file as a PDF by its name as much as by its first bytes.
std::string pdfTail(std::string_view end);

// The text of a seal of the first format, which follows the original as it is, holds what a
// repairing PDF reader takes for syntax of the file: an object, a trailer or a startxref.
bool readableAsPdf(std::string_view text);

}  // namespace sealblock
