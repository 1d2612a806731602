#include "formats/sealblock.h"

#include "base/crypto.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <system_error>
#include <unistd.h>

namespace sealblock {
namespace {

constexpr std::string_view opening = "\n%TOLVANE-SEAL ";
constexpr std::string_view version = "1\n";
constexpr std::string_view closing = "\n%TOLVANE-SEAL-END ";
constexpr std::size_t signatureLength = 88;
constexpr std::size_t lengthDigits = 10;
constexpr std::size_t tailDigits = 3;
constexpr std::size_t closingLength = closing.size() + lengthDigits + 1 + tailDigits + 1;
constexpr std::size_t maxTail = 999;

// Seals are kept below maxText, so the start of any seal of ours lies within this window.
constexpr std::uint64_t searchWindow = 4u << 20;

std::string readAt(int fd, std::uint64_t offset, std::size_t size) {
    std::string bytes(size, '\0');
    std::size_t got = 0;
    while (got < size) {
        ssize_t n = ::pread(fd, bytes.data() + got, size - got, static_cast<off_t>(offset + got));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) throw std::system_error(errno, std::generic_category(), "read");
        if (n == 0) break;
        got += static_cast<std::size_t>(n);
    }
    bytes.resize(got);
    return bytes;
}

bool digits(std::string_view text, std::uint64_t& value) {
    value = 0;
    if (text.empty()) return false;
    for (char c : text) {
        if (c < '0' || c > '9') return false;
        value = value * 10 + static_cast<std::uint64_t>(c - '0');
    }
    return true;
}

struct Closing {
    std::uint64_t textLength = 0;
    std::uint64_t tailLength = 0;
};

// Reads the closing line that starts at `at` in `bytes`.
bool readClosing(std::string_view bytes, std::size_t at, Closing& found) {
    if (bytes.size() < at + closingLength || bytes.substr(at, closing.size()) != closing) return false;
    std::string_view rest = bytes.substr(at + closing.size());
    return digits(rest.substr(0, lengthDigits), found.textLength) && rest[lengthDigits] == ' ' &&
           digits(rest.substr(lengthDigits + 1, tailDigits), found.tailLength) &&
           rest[lengthDigits + 1 + tailDigits] == '\n';
}

// Reads a whole seal that begins at `start` of `window` (which begins at file offset `base`),
// given its closing line at `closingAt`. Empty problem when it holds together.
std::string assemble(std::string_view window, std::size_t start, std::size_t closingAt, const Closing& closingLine,
                     Found& found) {
    const std::size_t textAt = start + opening.size() + version.size();
    if (closingAt < textAt) return "the seal's end comes before its start";
    const std::size_t between = closingAt - textAt;
    if (between != closingLine.textLength + 1 + signatureLength) return "the seal's length does not match its text";
    std::string_view text = window.substr(textAt, closingLine.textLength);
    if (window[textAt + closingLine.textLength] != '\n') return "the seal's text does not end where it says";
    auto signature =
        crypto::fixed<64>(crypto::fromBase64(window.substr(textAt + closingLine.textLength + 1, signatureLength)));
    if (!signature) return "the seal's signature cannot be read";
    found.seal = Signed{std::string(text), *signature};
    return "";
}

}  // namespace

std::string make(const Signed& seal, std::string_view tail) {
    std::string signature = crypto::base64(seal.signature);
    char closingLine[64];
    std::snprintf(closingLine, sizeof closingLine, "%0*zu %0*zu\n", static_cast<int>(lengthDigits), seal.text.size(),
                  static_cast<int>(tailDigits), tail.size());
    std::string block;
    block.reserve(seal.text.size() + 256 + tail.size());
    block += opening;
    block += version;
    block += seal.text;
    block += '\n';
    block += signature;
    block += closing;
    block += closingLine;
    block += tail;
    return block;
}

namespace {

// The quick way for the usual case: a whole seal at the very end, found from its closing line.
bool locateWhole(int fd, std::uint64_t size, Found& found) {
    const std::uint64_t lastSize = std::min<std::uint64_t>(size, closingLength + maxTail);
    const std::string last = readAt(fd, size - lastSize, static_cast<std::size_t>(lastSize));
    const std::string_view bytes(last);
    for (std::size_t at = bytes.rfind(closing); at != std::string_view::npos;
         at = at == 0 ? std::string_view::npos : bytes.rfind(closing, at - 1)) {
        Closing closingLine;
        if (!readClosing(bytes, at, closingLine) || at + closingLength + closingLine.tailLength != bytes.size()) {
            continue;
        }
        // No seal of ours is longer; a closing line that says so is left to the search below,
        // rather than read into memory however large it claims to be.
        if (closingLine.textLength > maxText) return false;
        const std::uint64_t closingOffset = size - lastSize + at;
        const std::uint64_t blockBefore = opening.size() + version.size() + closingLine.textLength + 1 + signatureLength;
        if (closingOffset < blockBefore) return false;
        const std::uint64_t start = closingOffset - blockBefore;
        const std::string block = readAt(fd, start, static_cast<std::size_t>(size - start));
        if (block.substr(0, opening.size() + version.size()) != std::string(opening) + std::string(version)) {
            return false;
        }
        if (!assemble(block, 0, static_cast<std::size_t>(blockBefore), closingLine, found).empty()) return false;
        found.kind = Found::Kind::whole;
        found.start = start;
        found.end = size;
        found.tail = block.substr(static_cast<std::size_t>(blockBefore) + closingLength);
        return true;
    }
    return false;
}

}  // namespace

Found locate(int fd, std::uint64_t size) {
    Found found;
    if (locateWhole(fd, size, found)) return found;
    found = Found();

    const std::uint64_t windowSize = size < searchWindow ? size : searchWindow;
    const std::uint64_t base = size - windowSize;
    const std::string window = readAt(fd, base, static_cast<std::size_t>(windowSize));
    if (window.size() != windowSize) throw std::system_error(EIO, std::generic_category(), "short read");
    const std::string_view bytes(window);

    std::size_t start = bytes.rfind(opening);
    if (start == std::string_view::npos) return found;
    // Any bytes but "1\n" after the opening: a later format if they are a number, else not ours.
    if (bytes.substr(start + opening.size(), version.size()) != version) {
        std::size_t lineEnd = bytes.find('\n', start + opening.size());
        std::uint64_t number = 0;
        if (lineEnd != std::string_view::npos && lineEnd - start - opening.size() <= 4 &&
            digits(bytes.substr(start + opening.size(), lineEnd - start - opening.size()), number) && number > 1) {
            found.kind = Found::Kind::newer;
            found.start = base + start;
        }
        return found;
    }
    found.start = base + start;
    found.kind = Found::Kind::broken;

    std::size_t closingAt = bytes.find(closing, start + opening.size());
    if (closingAt == std::string_view::npos) {
        found.problem = "the seal is cut short: its end is missing";
        return found;
    }
    Closing closingLine;
    if (!readClosing(bytes, closingAt, closingLine) || closingLine.tailLength > maxTail) {
        found.problem = bytes.size() < closingAt + closingLength ? "the seal is cut short: its end is missing"
                                                                 : "the seal's end cannot be read";
        return found;
    }
    found.problem = assemble(bytes, start, closingAt, closingLine, found);
    if (!found.problem.empty()) return found;

    const std::size_t tailAt = closingAt + closingLength;
    found.end = base + tailAt + closingLine.tailLength;
    if (found.end > size) {
        found.problem = "the seal is cut short: its last lines are missing";
        return found;
    }
    found.tail = std::string(bytes.substr(tailAt, closingLine.tailLength));
    found.kind = found.end == size ? Found::Kind::whole : Found::Kind::added;
    return found;
}

std::string pdfTail(std::string_view end) {
    std::size_t at = end.rfind("startxref");
    if (at == std::string_view::npos) return "";
    std::size_t digit = at + 9;
    while (digit < end.size() && (end[digit] == ' ' || end[digit] == '\r' || end[digit] == '\n')) ++digit;
    std::size_t last = digit;
    while (last < end.size() && end[last] >= '0' && end[last] <= '9') ++last;
    if (last == digit || last - digit > 20) return "";
    return "startxref\n" + std::string(end.substr(digit, last - digit)) + "\n%%EOF\n";
}

}  // namespace sealblock
