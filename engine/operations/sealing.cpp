/*
 * Makes a sealed copy of a file: the original's bytes go unchanged into a draft in the same
 * folder, a signed block is appended, and the draft is published under a free name. file() opens
 * the path and hands the descriptor to opened(), which reads the original through that alone. One
 * pass gathers the size, digest and last bytes, and block() turns them into the signed text. PDFs
 * and pictures are read both before and after the block is added, and the two readings must agree.
 * Expected failures come back as records with an error sentence.
 */
#include "operations/sealing.h"

#include "base/files.h"
#include "base/words.h"
#include "formats/description.h"
#include "formats/sealblock.h"
#include "formats/signedtext.h"
#include "storage/places.h"
#include "storage/registry.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace sealing {
namespace {

using nlohmann::json;

constexpr std::size_t chunk = 1 << 20;
// Counted in bytes, not characters, as common file systems limit one name; copyName shortens the
// stem to keep within it.
constexpr std::size_t longestName = 255;

json failed(const std::string& path, const std::string& sentence) {
    return {{"file", path}, {"name", files::nameOf(path)}, {"ok", false}, {"error", sentence}};
}

std::string readProblem(int error) {
    if (error == ENOENT || error == ENOTDIR) return "This file is not there any more, so it was not sealed.";
    if (error == EACCES || error == EPERM) return "Tolvane may not read this file, so it was not sealed.";
    if (error == ENAMETOOLONG) {
        return "Its path is longer than this " + words::machine + " allows, so it was not sealed.";
    }
    return "This file could not be read, so it was not sealed.";
}

std::string writeProblem(int error) {
    if (error == ENOSPC || error == EDQUOT) return "There is no room left on the disc for the sealed copy.";
    if (error == EFBIG) return "The sealed copy would be larger than this folder allows.";
    if (error == EACCES || error == EPERM || error == EROFS) {
        return "The sealed copy cannot be saved in this folder, because Tolvane may not write there.";
    }
    if (error == ENAMETOOLONG) return "The sealed copy cannot be saved, because its name would be too long.";
    return "The sealed copy could not be saved.";
}

// Why a PDF or picture whose reading did not succeed was not sealed: a file that the reader
// cannot read whole could show more than it does once bytes are added after it.
std::string unreadSentence(const description::Shown& shown, description::Kind kind) {
    using Outcome = description::Shown::Outcome;
    const std::string noun = kind == description::Kind::pdf ? "PDF" : "picture";
    switch (shown.outcome) {
        case Outcome::declined:
            return shown.sentence + " Tolvane seals a " + noun + " only when it can read all of it, so this one was "
                                    "not sealed.";
        case Outcome::slow:
            return "Tolvane could not read this file in time to see what it shows, so it was not sealed.";
        case Outcome::absent:
            return "The part of Tolvane that reads PDFs and pictures is missing, so this file was not sealed. Install "
                   "Tolvane again.";
        // Outcome::read does not reach this, because opened() asks for a sentence only after some
        // other outcome.
        default:
            return "Tolvane could not read this " + noun + " whole, so it was not sealed. It may be damaged or cut "
                                                           "short.";
    }
}

// Keeps the description small enough that the seal can always be found again.
json fitted(json content) {
    // Measured as serialised text, leaving 65536 bytes below the block's limit for the other
    // signed fields and the signature's wrapping.
    if (content.is_null() || content.dump().size() < sealblock::maxText - 65536) return content;
    // A PDF gives up the text lines of its pages first and keeps the rest. If it is still too
    // large, or is a picture, the result is null and block() leaves the field out.
    if (content.value("kind", "") == "pdf") {
        for (auto& page : content["pages"]) page["lines"] = json::array();
    }
    return content.dump().size() < sealblock::maxText - 65536 ? content : json();
}

// Files what the copy shows, so that a copy of it that loses its seal is still recognised.
void remember(const Original& facts, const std::string& name, const Words& words, const Sealer& sealer) {
    if (facts.content.is_null()) return;
    try {
        // Files the full description, not the shortened one from fitted(). Practice seals go to a
        // registry of their own inside the practice folder, so they end with it; registry::find
        // looks in both.
        registry::note(sealer.practice ? files::join(places::practice(), "registry") : places::registry(),
                       facts.content, {name, sealer.company, sealer.department, facts.time, words.what});
    } catch (const std::exception&) {
        // The sealed copy is made; only the later recognition of unsealed copies is lost.
    }
}

}  // namespace

std::string block(const Original& original, const Words& words, const Sealer& sealer) {
    // The format the seal travels in is signed with it, so that nobody can write it again in the
    // first format, which held its text as it is, where a PDF reader may take it for syntax.
    json text = {{"v", 1},
                 {"format", sealblock::format},
                 {"size", original.size},
                 {"blake2b", crypto::hex(original.digest)},
                 {"name", original.name},
                 {"what", words.what},
                 {"madeFor", words.madeFor},
                 {"madeBy", words.madeBy},
                 {"time", original.time},
                 {"company", sealer.company},
                 {"department", sealer.department},
                 {"key", crypto::base64(sealer.key)},
                 {"certificate", sealer.certificate.toJson()},
                 {"tail", original.tail}};
    // The field is left out when there is no description, so a reader of the seal finds either a
    // real description or no "content" at all.
    json content = fitted(original.content);
    if (!content.is_null()) text["content"] = content;
    return sealblock::make(Signed::make(contexts::seal, text, sealer.secret), original.tail);
}

std::string copyName(const std::string& name, int attempt) {
    std::size_t dot = name.find_last_of('.');
    // A leading dot does not start an extension: ".profile" gives ".profile.sealed", and "lease"
    // gives "lease.sealed". Only the last dot counts, so "a.tar.gz" gives "a.tar.sealed.gz".
    if (dot == 0 || dot == std::string::npos) dot = name.size();
    std::string stem = name.substr(0, dot);
    const std::string extension = name.substr(dot);
    const std::string mark = attempt == 1 ? ".sealed" : ".sealed " + std::to_string(attempt);
    // For a name ending in .pdf at attempt 1 this is 255 - 7 - 4 = 244 bytes for the stem.
    const std::size_t room = longestName - mark.size() - extension.size();
    if (stem.size() > room) {
        // Cut before a character that would be split, and only then: bytes that are not UTF-8
        // are cut where they fall.
        std::size_t cut = room;
        // Looks back from the cut for the lead byte of the character it may split. With a cut at
        // 244 and a three-byte character starting at 242, byte 243 is a continuation byte, byte
        // 242 is the lead at back = 2, and 3 > 2 moves the cut to 242. A character that ends
        // exactly at the cut stays.
        for (std::size_t back = 1; back <= 3 && back <= cut; ++back) {
            const unsigned char lead = static_cast<unsigned char>(stem[cut - back]);
            if ((lead & 0xC0) == 0x80) continue;
            // Bytes that cannot lead a UTF-8 character, such as 0xC0 or 0xF5, count as one byte
            // long and so leave the cut where it is.
            const std::size_t length = lead >= 0xF5 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC2 ? 2 : 1;
            if (length > back) cut -= back;
            break;
        }
        stem.resize(cut);
    }
    return stem + mark + extension;
}

json file(const std::string& path, const Words& words, const Sealer& sealer) {
    // Without O_NONBLOCK, opening a named pipe that has no writer would wait for ever, before
    // opened() could refuse it. O_NOCTTY keeps a terminal device from becoming the controlling
    // terminal.
    files::Fd original(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
    if (!original) return unopened(path, errno);
    return opened(path, original.get(), words, sealer);
}

json unopened(const std::string& path, int error) { return failed(path, readProblem(error)); }

json opened(const std::string& path, int fd, const Words& words, const Sealer& sealer) {
    // Asks the descriptor and not the path, so the checks are about the very file that is read
    // below.
    struct stat seen {};
    if (::fstat(fd, &seen) != 0) return failed(path, readProblem(errno));
    if (S_ISDIR(seen.st_mode)) return failed(path, "This is a folder. Seal the files in it one by one.");
    if (!S_ISREG(seen.st_mode)) return failed(path, "This is not an ordinary file, so it was not sealed.");
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);

    try {
        // Done before the draft is made, so a file that already has a seal is refused without
        // anything being written beside it.
        if (sealblock::locate(fd, static_cast<std::uint64_t>(seen.st_size)).kind !=
            sealblock::Found::Kind::none) {
            return failed(path, "This file already carries a seal. Send it as it is, or seal the original instead.");
        }
    } catch (const std::system_error& e) {
        return failed(path, readProblem(e.code().value()));
    }

    std::optional<files::Draft> draft;
    try {
        // The copy takes the original's permissions, plus reading and writing for its owner: 0444
        // becomes 0644. The mask drops set-user-ID and similar bits.
        draft.emplace(files::folderOf(path), (seen.st_mode & 0777) | 0600);
    } catch (const std::system_error& e) {
        return failed(path, writeProblem(e.code().value()));
    }

    Original facts;
    facts.name = files::nameOf(path);
    std::string head;
    std::string last;
    crypto::Digest digest;
    files::ReadBuffer buffer;
    buffer.reserve(chunk);
    for (;;) {
        ssize_t n = ::read(fd, buffer.data(), buffer.size());
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return failed(path, readProblem(errno));
        if (n == 0) break;
        std::string_view piece(buffer.data(), static_cast<std::size_t>(n));
        digest.add(piece);
        if (head.size() < 1024) head.append(piece.substr(0, 1024 - head.size()));
        last.append(piece);
        // Keeps at least the last 1024 bytes of any file that has that many, however small the
        // reads are. Trimming waits until 2048 is passed, so short reads do not shift the text
        // each time: 1024 + 1000 stays at 2024, and 100 more cuts it back to 1024.
        if (last.size() > 2048) last.erase(0, last.size() - 1024);
        try {
            draft->write(piece);
        } catch (const std::system_error& e) {
            return failed(path, writeProblem(e.code().value()));
        }
        // Counts what was read instead of trusting st_size, so size, digest and copy agree even if
        // the file grows or shrinks meanwhile.
        facts.size += static_cast<std::uint64_t>(n);
    }
    facts.digest = digest.finish();

    const description::Kind kind = description::kindOf(head);
    if (kind != description::Kind::other) {
        // Reads the draft, not the original, so the description belongs to the same bytes that
        // were hashed.
        description::Shown shown = description::read(kind, draft->readablePath(), facts.size);
        if (shown.outcome != description::Shown::Outcome::read) return failed(path, unreadSentence(shown, kind));
        facts.content = shown.description;
    }
    // A viewer may read any file as a PDF, by its name or by bytes that are not at its start.
    facts.tail = sealblock::pdfTail(last);

    facts.time = now();
    try {
        // Size and digest are settled by now, so they cover the original's bytes only and not the
        // block that follows them.
        const std::string seal = block(facts, words, sealer);
        draft->write(seal);
        if (kind != description::Kind::other) {
            // The copy is read whole, as a viewer reads it: it must show exactly what the original does.
            description::Shown copy = description::read(kind, draft->readablePath(), facts.size + seal.size());
            if (copy.outcome != description::Shown::Outcome::read || copy.description != facts.content) {
                return failed(path, std::string("With a seal added, this ") +
                                        (kind == description::Kind::pdf ? "PDF" : "picture") +
                                        " would not show what it shows now, so it was not sealed.");
            }
        }
        for (int attempt = 1; attempt < 1000; ++attempt) {
            const std::string name = copyName(facts.name, attempt);
            // A false answer means the name is taken, and the next one is tried, up to
            // "lease.sealed 999.pdf". Other failures arrive as exceptions and end the loop.
            if (!draft->publish(name)) continue;
            remember(facts, name, words, sealer);
            json sealed = {{"file", path},
                           {"name", facts.name},
                           {"ok", true},
                           {"out", files::join(files::folderOf(path), name)},
                           {"outName", name}};
            return sealed;
        }
    } catch (const std::system_error& e) {
        return failed(path, writeProblem(e.code().value()));
    }
    return failed(path, "The sealed copy could not be saved, because every name for it is taken.");
}

}  // namespace sealing
