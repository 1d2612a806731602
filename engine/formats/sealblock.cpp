#include "formats/sealblock.h"

#include "base/crypto.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <optional>
#include <system_error>
#include <unistd.h>
#include <vector>

namespace sealblock {
namespace {

// Both lines of a seal begin with the mark; the opening goes on with a space and the format.
constexpr std::string_view mark = "\n%TOLVANE-SEAL";
constexpr std::string_view opening = "\n%TOLVANE-SEAL ";
constexpr std::string_view closing = "\n%TOLVANE-SEAL-END ";
constexpr std::size_t versionLineLength = 2;  // "1\n" or "2\n"
constexpr std::size_t lengthDigits = 10;
constexpr std::size_t tailDigits = 3;
constexpr std::size_t closingLength = closing.size() + lengthDigits + 1 + tailDigits + 1;
constexpr std::size_t maxTail = 999;

// PDF readers look for the last "startxref" in this many bytes at the end of a file.
constexpr std::size_t pdfWindow = 1024;

bool pdfSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\0'; }
bool pdfDelimiter(char c) { return std::strchr("()<>[]{}/%", c) != nullptr && c != '\0'; }

// The file is searched from its end in pieces of this size; each piece is read with the bytes
// that follow it, enough for the line that a mark near its end begins.
constexpr std::size_t scanPiece = 1u << 20;
constexpr std::size_t lookahead = 64;

std::size_t signatureLength(int version) { return version == 1 ? 88 : 128; }
std::size_t longestText(int version) { return version == 1 ? maxText : 2 * maxText; }
std::string versionLine(int version) { return std::to_string(version) + "\n"; }

// The file searched: read where it is asked for, or all of it already read into memory.
struct File {
    int fd = -1;
    std::uint64_t size = 0;
    std::optional<std::string_view> whole;
};

std::string readAt(const File& file, std::uint64_t offset, std::size_t size) {
    if (file.whole) return std::string(file.whole->substr(std::min<std::uint64_t>(offset, file.whole->size()), size));
    const int fd = file.fd;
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

// Reads the closing line at the start of `bytes`.
bool readClosing(std::string_view bytes, Closing& found) {
    if (bytes.size() < closingLength || bytes.substr(0, closing.size()) != closing) return false;
    std::string_view rest = bytes.substr(closing.size());
    return digits(rest.substr(0, lengthDigits), found.textLength) && rest[lengthDigits] == ' ' &&
           digits(rest.substr(lengthDigits + 1, tailDigits), found.tailLength) &&
           rest[lengthDigits + 1 + tailDigits] == '\n';
}

// The text and signature of a seal from their encoded forms; empty when they decode.
std::string decode(int version, std::string_view text, std::string_view signature, Signed& seal) {
    std::optional<std::string> decoded = version == 1 ? std::optional<std::string>(text) : crypto::fromHex(text);
    if (!decoded) return "the seal's text cannot be read";
    auto bytes = crypto::fixed<64>(version == 1 ? crypto::fromBase64(signature) : crypto::fromHex(signature));
    if (!bytes) return "the seal's signature cannot be read";
    seal = Signed{std::move(*decoded), *bytes};
    return "";
}

// Reads the seal of the given format whose opening line starts at `start` and whose closing line
// is at `closingAt`. Empty when it holds together, else what is wrong.
std::string readSeal(const File& file, std::uint64_t start, int version, std::uint64_t closingAt,
                     const Closing& line, Found& found) {
    const std::uint64_t textAt = start + opening.size() + versionLineLength;
    if (closingAt < textAt) return "the seal's end comes before its start";
    if (line.textLength > longestText(version) || closingAt - textAt != line.textLength + 1 + signatureLength(version)) {
        return "the seal's length does not match its text";
    }
    if (line.tailLength > maxTail) return "the seal's end cannot be read";
    const std::uint64_t tailAt = closingAt + closingLength;
    if (tailAt + line.tailLength > file.size) return "the seal is cut short: its last lines are missing";

    const std::string body = readAt(file, textAt, static_cast<std::size_t>(closingAt - textAt));
    const std::string_view bytes(body);
    if (bytes.size() != closingAt - textAt) throw std::system_error(EIO, std::generic_category(), "short read");
    if (bytes[static_cast<std::size_t>(line.textLength)] != '\n') return "the seal's text does not end where it says";
    Signed seal;
    std::string problem = decode(version, bytes.substr(0, static_cast<std::size_t>(line.textLength)),
                                 bytes.substr(static_cast<std::size_t>(line.textLength) + 1), seal);
    if (!problem.empty()) return problem;
    std::string tail = readAt(file, tailAt, static_cast<std::size_t>(line.tailLength));
    if (tail.size() != line.tailLength) throw std::system_error(EIO, std::generic_category(), "short read");

    found.seal = std::move(seal);
    found.tail = std::move(tail);
    found.version = version;
    found.start = start;
    found.end = tailAt + line.tailLength;
    found.kind = found.end == file.size ? Found::Kind::whole : Found::Kind::added;
    found.problem.clear();
    return "";
}

// The quick way for the usual case: a whole seal at the very end, found from its closing line.
bool locateWhole(const File& file, Found& found) {
    const std::uint64_t size = file.size;
    const std::uint64_t lastSize = std::min<std::uint64_t>(size, closingLength + maxTail);
    const std::string last = readAt(file, size - lastSize, static_cast<std::size_t>(lastSize));
    const std::string_view bytes(last);
    for (std::size_t at = bytes.rfind(closing); at != std::string_view::npos;
         at = at == 0 ? std::string_view::npos : bytes.rfind(closing, at - 1)) {
        Closing line;
        if (!readClosing(bytes.substr(at), line) || at + closingLength + line.tailLength != bytes.size()) continue;
        const std::uint64_t closingAt = size - lastSize + at;
        for (int version : {format, 1}) {
            const std::uint64_t before =
                opening.size() + versionLineLength + line.textLength + 1 + signatureLength(version);
            // No seal of ours is longer; a closing line that says so is left to the search.
            if (line.textLength > longestText(version) || closingAt < before) continue;
            const std::uint64_t start = closingAt - before;
            if (readAt(file, start, opening.size() + versionLineLength) != std::string(opening) + versionLine(version)) {
                continue;
            }
            if (readSeal(file, start, version, closingAt, line, found).empty()) return true;
        }
    }
    return false;
}

// The search from the end: every mark in the file, the last first. An opening line takes the
// first closing line after it; the first opening that reads whole is the seal. When none does,
// the last opening says what is wrong.
class Search final {
public:
    explicit Search(const File& file) : file_(file), size_(file.size) {}

    Found run() {
        for (std::uint64_t end = size_; end > 0;) {
            const std::uint64_t begin = end > scanPiece ? end - scanPiece : 0;
            const std::string piece =
                readAt(file_, begin, static_cast<std::size_t>(std::min<std::uint64_t>(size_, end + lookahead) - begin));
            if (piece.size() < end - begin) throw std::system_error(EIO, std::generic_category(), "short read");
            std::vector<std::size_t> marks;
            for (const char* at = piece.data(); at < piece.data() + (end - begin);) {
                const void* hit = ::memmem(at, static_cast<std::size_t>(piece.data() + piece.size() - at), mark.data(),
                                           mark.size());
                if (hit == nullptr) break;
                const std::size_t offset = static_cast<std::size_t>(static_cast<const char*>(hit) - piece.data());
                if (offset >= end - begin) break;
                marks.push_back(offset);
                at = static_cast<const char*>(hit) + 1;
            }
            for (auto it = marks.rbegin(); it != marks.rend(); ++it) {
                if (markAt(begin + *it, std::string_view(piece).substr(*it))) return found_;
            }
            end = begin;
        }
        return fallback_;
    }

private:
    // True once a whole seal is found.
    bool markAt(std::uint64_t at, std::string_view line) {
        if (line.substr(0, closing.size()) == closing) {
            closingAt_ = at;
            closingRead_ = readClosing(line, closingLine_);
            closingCut_ = line.size() < closingLength;
            return false;
        }
        if (line.substr(0, opening.size()) != opening) return false;
        const std::string_view rest = line.substr(opening.size());
        const std::size_t lineEnd = rest.find('\n');
        std::uint64_t version = 0;
        // Anything but a number of a few digits after the opening is not ours.
        if (lineEnd == std::string_view::npos || lineEnd > 4 || !digits(rest.substr(0, lineEnd), version)) return false;
        if (version > static_cast<std::uint64_t>(format)) {
            fail(Found::Kind::newer, at, "");
            return false;
        }
        if (version == 0 || lineEnd != versionLineLength - 1) return false;
        if (!closingAt_) {
            fail(Found::Kind::broken, at, "the seal is cut short: its end is missing");
            return false;
        }
        if (!closingRead_) {
            fail(Found::Kind::broken, at, closingCut_ ? "the seal is cut short: its end is missing"
                                                      : "the seal's end cannot be read");
            return false;
        }
        Found whole;
        std::string problem = readSeal(file_, at, static_cast<int>(version), *closingAt_, closingLine_, whole);
        if (problem.empty()) {
            found_ = std::move(whole);
            return true;
        }
        fail(Found::Kind::broken, at, problem);
        return false;
    }

    // The mark nearest the end says what is wrong, except that a seal of a format this engine
    // reads which does not hold together is damage, whatever newer mark was put after it.
    void fail(Found::Kind kind, std::uint64_t at, std::string problem) {
        const bool damage = kind == Found::Kind::broken && fallback_.kind == Found::Kind::newer;
        if (fallback_.kind != Found::Kind::none && !damage) return;
        fallback_.kind = kind;
        fallback_.start = at;
        fallback_.problem = std::move(problem);
    }

    const File& file_;
    std::uint64_t size_;
    std::optional<std::uint64_t> closingAt_;  // the first closing line after the place searched
    Closing closingLine_;
    bool closingRead_ = false;
    bool closingCut_ = false;
    Found found_;
    Found fallback_;
};

Found locate(const File& file) {
    Found found;
    if (locateWhole(file, found)) return found;
    return Search(file).run();
}

}  // namespace

std::string make(const Signed& seal, std::string_view tail, int version) {
    const std::string text = version == 1 ? seal.text : crypto::hex(seal.text);
    const std::string signature = version == 1 ? crypto::base64(seal.signature) : crypto::hex(seal.signature);
    char closingLine[64];
    std::snprintf(closingLine, sizeof closingLine, "%0*zu %0*zu\n", static_cast<int>(lengthDigits), text.size(),
                  static_cast<int>(tailDigits), tail.size());
    std::string block;
    block.reserve(text.size() + 256 + tail.size());
    block += opening;
    block += versionLine(version);
    block += text;
    block += '\n';
    block += signature;
    block += closing;
    block += closingLine;
    block += tail;
    return block;
}

Found locate(int fd, std::uint64_t size) { return locate(File{fd, size, std::nullopt}); }

Found locate(std::string_view whole) { return locate(File{-1, whole.size(), whole}); }

std::string pdfTail(std::string_view end) {
    if (end.size() > pdfWindow) end = end.substr(end.size() - pdfWindow);
    std::size_t at = end.rfind("startxref");
    if (at == std::string_view::npos) return "";
    std::size_t digit = at + 9;
    while (digit < end.size() && pdfSpace(end[digit])) ++digit;
    std::size_t last = digit;
    while (last < end.size() && end[last] >= '0' && end[last] <= '9') ++last;
    if (last == digit || last - digit > 20) return "";
    return "startxref\n" + std::string(end.substr(digit, last - digit)) + "\n%%EOF\n";
}

bool readableAsPdf(std::string_view text) {
    // The text cut where PDF's whitespace and delimiters end a word, with "<<" kept as a word.
    std::vector<std::string_view> words;
    for (std::size_t at = 0; at < text.size();) {
        if (text.substr(at, 2) == "<<") {
            words.push_back(text.substr(at, 2));
            at += 2;
        } else if (pdfSpace(text[at]) || pdfDelimiter(text[at])) {
            ++at;
        } else {
            std::size_t end = at;
            while (end < text.size() && !pdfSpace(text[end]) && !pdfDelimiter(text[end])) ++end;
            words.push_back(text.substr(at, end - at));
            at = end;
        }
    }
    const auto number = [](std::string_view word) {
        return !word.empty() && word.find_first_not_of("0123456789") == std::string_view::npos;
    };
    for (std::size_t i = 0; i < words.size(); ++i) {
        const bool next = i + 1 < words.size();
        if (words[i] == "obj" && i >= 2 && number(words[i - 2]) && number(words[i - 1])) return true;
        if (words[i] == "trailer" && next && words[i + 1] == "<<") return true;
        if (words[i] == "startxref" && next && number(words[i + 1])) return true;
    }
    return false;
}

}  // namespace sealblock
