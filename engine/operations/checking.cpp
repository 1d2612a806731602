/*
 * Judges files by the seal they carry and gives each one JSON answer. expand turns the given paths
 * into a list of files; one, opened and unopened lead to the same kind of answer from a path, an
 * open descriptor or a failed open. answerOf finds the seal, and sealedAnswer tests it from the
 * inside out: its text, its signature, the file's bytes, then whether the key behind it is
 * approved. One Trust can serve many threads, and it keeps the approvals and withdrawals already
 * learned, each behind its own lock.
 */
#include "operations/checking.h"

#include "base/files.h"
#include "base/refusal.h"
#include "base/words.h"
#include "formats/description.h"
#include "formats/sealblock.h"
#include "formats/signedtext.h"
#include "operations/comparison.h"
#include "storage/places.h"
#include "storage/registry.h"

#include <algorithm>
#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace checking {
namespace {

using nlohmann::json;

constexpr std::size_t mostFiles = 100000;
constexpr std::size_t chunk = 1 << 17;
// An approval is a few hundred bytes, and a company has an approval for each computer.
constexpr std::size_t keptApprovals = 256;
// Text and signature together; with 256 kept at 16,384 bytes each, these texts take at most 4 MiB.
constexpr std::size_t keptApprovalBytes = 16 << 10;

// Starts every answer as not ok. Only the VERIFIED branch of sealedAnswer turns that to true, so a
// new kind of answer cannot pass for verified by oversight.
json answer(const std::string& path, const char* status, const char* label, const std::string& reason) {
    return {{"file", path},   {"name", files::nameOf(path)}, {"status", status},
            {"ok", false},    {"label", label},              {"reason", reason}};
}

json row(const std::string& label, const std::string& value) { return json::array({label, value}); }

void walk(const std::string& folder, std::vector<std::string>& found) {
    DIR* open = ::opendir(folder.c_str());
    if (open == nullptr) {
        // The check answers for it, so that the reader learns it could not be looked into.
        found.push_back(folder);
        return;
    }
    // What the folder says of each entry spares a look at it; where it does not say, it is looked at.
    std::vector<std::pair<std::string, unsigned char>> entries;
    while (const dirent* entry = ::readdir(open)) {
        // Names that begin with a dot are left out. That drops hidden files, and also the entries
        // for the folder itself and its parent, through which the walk would never end.
        if (entry->d_name[0] != '.') entries.emplace_back(entry->d_name, entry->d_type);
    }
    ::closedir(open);
    // The system gives entries in no set order; sorted, the same folder gives the same list each
    // time. It is already closed here, so deep nesting keeps no folders open.
    std::sort(entries.begin(), entries.end());
    for (const auto& [name, type] : entries) {
        const std::string path = files::join(folder, name);
        struct stat seen {};
        if (type == DT_REG) {
            found.push_back(path);
        } else if (::lstat(path.c_str(), &seen) != 0) {
            // Its answer says why, such as a path longer than the system allows.
            found.push_back(path);
        } else if (S_ISDIR(seen.st_mode)) {
            walk(path, found);
        } else if (S_ISREG(seen.st_mode)) {
            found.push_back(path);
        } else if (S_ISLNK(seen.st_mode) && ::stat(path.c_str(), &seen) == 0 && S_ISREG(seen.st_mode)) {
            // Links to files are followed; links to folders are not, so no folder is read twice.
            found.push_back(path);
        }
        // One past the limit is enough for expand to refuse, while exactly 100,000 files pass.
        // Each outer walk meets this same test and returns too.
        if (found.size() > mostFiles) return;
    }
}

// A file being checked. A small one is read whole at once, so that finding its seal and its
// digest take no further reads; a larger one is read where each needs it.
struct Opened {
    int fd = -1;
    std::uint64_t size = 0;
    // Points into this thread's buffer in readAllOf, so it holds only until the thread reads its
    // next small file. Empty for a larger file, which is read through fd.
    std::optional<std::string_view> whole;
    std::string reading;  // the path the reader is given
};

constexpr std::uint64_t readWholeUpTo = 2 * chunk;

// Fails with std::system_error when the file cannot be read whole.
std::string_view readAllOf(int fd, std::uint64_t size) {
    thread_local std::string bytes;
    bytes.resize(static_cast<std::size_t>(size));
    std::size_t got = 0;
    while (got < bytes.size()) {
        ssize_t n = ::pread(fd, bytes.data() + got, bytes.size() - got, static_cast<off_t>(got));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) throw std::system_error(errno, std::generic_category(), "read");
        // The file has shrunk since its size was taken. Going on would loop for ever, so it counts
        // as a read error.
        if (n == 0) throw std::system_error(EIO, std::generic_category(), "short read");
        got += static_cast<std::size_t>(n);
    }
    return bytes;
}

std::string readHead(const Opened& file) {
    if (file.whole) return std::string(file.whole->substr(0, 1024));
    std::string head(static_cast<std::size_t>(std::min<std::uint64_t>(file.size, 1024)), '\0');
    ssize_t n = ::pread(file.fd, head.data(), head.size(), 0);
    head.resize(n > 0 ? static_cast<std::size_t>(n) : 0);
    return head;
}

// Covers only the first length bytes, which for a sealed file end where its seal starts.
crypto::Hash digestOf(const Opened& file, std::uint64_t length) {
    if (file.whole) return crypto::hash(file.whole->substr(0, static_cast<std::size_t>(length)));
    const int fd = file.fd;
    // Grown only as far as the files need it, so that small files cost no large buffer.
    thread_local files::ReadBuffer buffer;
    buffer.reserve(static_cast<std::size_t>(std::min<std::uint64_t>(chunk, length)));
    // Read-ahead matters only to a file longer than one read.
    if (length > chunk) ::posix_fadvise(fd, 0, static_cast<off_t>(length), POSIX_FADV_SEQUENTIAL);
    crypto::Digest digest;
    std::uint64_t at = 0;
    while (at < length) {
        // For a length of 300,000 the reads ask for 131,072, 131,072 and then 37,856 bytes, so
        // nothing past length enters the digest.
        std::size_t want = static_cast<std::size_t>(std::min<std::uint64_t>(chunk, length - at));
        ssize_t n = ::pread(fd, buffer.data(), want, static_cast<off_t>(at));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) throw std::system_error(errno, std::generic_category(), "read");
        // A digest of fewer bytes would make the file look changed, so a file cut short meanwhile
        // is told as unreadable.
        if (n == 0) throw std::system_error(EIO, std::generic_category(), "short read");
        digest.add(buffer.data(), static_cast<std::size_t>(n));
        at += static_cast<std::uint64_t>(n);
    }
    return digest.finish();
}

// Turns an errno value into the sentence for the reader; a value not named here, such as the EIO
// of a short read, gets the last one.
json unreadable(const std::string& path, int error) {
    if (error == ENOENT || error == ENOTDIR) {
        return answer(path, "MISSING", "Not found", "There is no file here any more, so nothing was confirmed.");
    }
    if (error == ENAMETOOLONG) {
        return answer(path, "UNREADABLE", "Not readable",
                      "Its path is longer than this " + words::machine +
                          " allows, so it could not be checked. Move it to a folder with a shorter path and check it "
                          "there.");
    }
    if (error == EACCES || error == EPERM) {
        return answer(path, "UNREADABLE", "Not readable", "Tolvane may not read it, so nothing was confirmed.");
    }
    return answer(path, "UNREADABLE", "Not readable", "It could not be read, so nothing was confirmed.");
}

json noSeal(const std::string& path, const Opened& file) {
    json found = answer(path, "NO_SEAL", "No seal",
                        "It carries no seal, so nothing confirms who made it or whether it was changed.");
    // The cheap test comes first: with nothing in the registry the file is not read any further.
    // Whatever is found below, the status stays NO_SEAL, since likeness to a sealed file proves
    // nothing about who made this one.
    if (registry::empty()) return found;
    const description::Kind kind = description::kindOf(readHead(file));
    if (kind == description::Kind::other) return found;
    description::Shown shown = description::read(kind, file.reading, file.size);
    if (shown.outcome != description::Shown::Outcome::read) return found;
    if (auto entry = registry::find(shown.description)) found["content"] = comparison::same(*entry, shown.description);
    return found;
}

// What a seal says, read from its text; nothing when the text lacks what every seal holds.
struct Said {
    std::uint64_t size = 0;
    std::string digest, name, what, madeFor, madeBy, time, company, department, tail;
    crypto::PublicKey key{};
    // Null when the seal carries no certificate or one that cannot be read; sealedAnswer takes
    // that as unapproved.
    std::shared_ptr<const Trust::Approval> approval;
    json content;

    static std::optional<Said> read(const json& body, const Trust& trust) {
        Said said;
        auto key = fields::key(body, "key");
        auto digest = fields::text(body, "blake2b");
        // The size must be an unsigned whole number in the JSON: -5, 12.5 or a quoted 12 makes the
        // seal unreadable.
        if (fields::number(body, "v") != 1 || !key || !digest || !body.contains("size") ||
            !body["size"].is_number_unsigned()) {
            return std::nullopt;
        }
        said.size = body["size"].get<std::uint64_t>();
        said.digest = *digest;
        said.key = *key;
        // Each pair joins a member to its name in the seal. All eight must be there as text; one
        // missing makes the whole seal unreadable.
        for (auto [field, key] : {std::pair{&said.name, "name"}, {&said.what, "what"}, {&said.madeFor, "madeFor"},
                                  {&said.madeBy, "madeBy"}, {&said.time, "time"}, {&said.company, "company"},
                                  {&said.department, "department"}, {&said.tail, "tail"}}) {
            auto value = fields::text(body, key);
            if (!value) return std::nullopt;
            *field = *value;
        }
        if (auto carried = body.find("certificate"); carried != body.end()) said.approval = trust.approval(*carried);
        if (body.contains("content") && description::valid(body["content"])) said.content = body["content"];
        return said;
    }
};

// Call it only when content is not null, since a const json cannot be indexed by a key it does not
// hold. Whatever is not pdf is taken for a picture.
description::Kind kindSealed(const Said& said) {
    return said.content["kind"] == "pdf" ? description::Kind::pdf : description::Kind::picture;
}

// A seal block that could not be read: what is wrong with it, and where it starts.
json damagedSeal(const std::string& path, const sealblock::Found& found) {
    // The choice hangs on the wording of the problem: one that no longer says "cut short" would be
    // told as damaged.
    const bool cut = found.problem.find("cut short") != std::string::npos;
    json damaged = answer(path, "DAMAGED", "Damaged seal",
                          cut ? "Its seal is cut short, so nothing about it can be confirmed."
                              : "Its seal is damaged, so nothing about it can be confirmed.");
    damaged["more"] =
        json::array({row("Problem", found.problem), row("Seal starts at byte", words::count(found.start))});
    return damaged;
}

// What the file shows now, read whole as a viewer reads it, against what was sealed.
json contentOfChange(const Opened& file, const Said& said) {
    const description::Kind now = description::kindOf(readHead(file));
    // Without a sealed description there is nothing to compare. A file of kind other then gives
    // null, and its answer carries no content.
    if (said.content.is_null()) {
        if (now == description::Kind::other) return nullptr;
        return comparison::undescribed();
    }
    // Read as the kind that was sealed, even if the file now begins like another kind, so that the
    // two descriptions can be compared.
    const description::Kind sealed = kindSealed(said);
    description::Shown shown = description::read(sealed, file.reading, file.size);
    if (shown.outcome != description::Shown::Outcome::read) return comparison::unread(shown, sealed);
    return comparison::changed(said.content, shown.description);
}

// The order matters: the names and dates in the seal are not shown until its signature holds, and
// the digest, which reads all the bytes before the seal, is taken only after that.
json sealedAnswer(const std::string& path, const Opened& file, const sealblock::Found& found,
                  const Trust& trust) {
    const json body = found.seal.body();
    auto said = Said::read(body, trust);
    if (!said) {
        json damaged = answer(path, "DAMAGED", "Damaged seal", "Its seal is damaged and cannot be read, so nothing "
                                                               "about it can be confirmed.");
        damaged["more"] = json::array({row("Problem", "the seal's text cannot be read"),
                                       row("Seal starts at byte", words::count(found.start))});
        return damaged;
    }
    // The key comes from the seal itself, so a match proves only that the holder of that key
    // signed this text. Whose key it is comes later, from trust.judge.
    if (!found.seal.by(contexts::seal, said->key)) {
        json altered = answer(path, "BAD_SIGNATURE", "Seal altered",
                              "Its seal was altered after it was made, so nothing about it can be confirmed.");
        altered["more"] = json::array({row("Problem", "the seal's signature does not match its text"),
                                       row("Department key", crypto::readable(said->key))});
        return altered;
    }
    // A seal says which format it was made in; one written again in another was altered.
    if (body.contains("format") && fields::number(body, "format") != found.version) {
        json altered = answer(path, "BAD_SIGNATURE", "Seal altered",
                              "Its seal was altered after it was made, so nothing about it can be confirmed.");
        altered["more"] = json::array({row("Problem", "the seal was written again in another format than it was made in"),
                                       row("Department key", crypto::readable(said->key))});
        return altered;
    }

    const crypto::Hash digest = digestOf(file, found.start);
    // A file sealed at 5,000 bytes and then given 10 more before its seal has the seal at 5,010,
    // so the sizes already differ.
    const bool sameBytes = said->size == found.start && crypto::hex(digest) == said->digest;
    // Kind added fails here whatever the tail says, so an addition to the end is a change though
    // the digest still matches.
    const bool sameEnd = found.kind == sealblock::Found::Kind::whole && found.tail == said->tail;
    const bool intact = sameBytes && sameEnd;
    const Certificate* certificate = said->approval ? &said->approval->certificate : nullptr;
    const Trust::Judgement judgement =
        said->approval ? trust.judge(*said->approval, said->key) : Trust::Judgement{Trust::Verdict::unapproved};
    const Trust::Verdict verdict = judgement.verdict;
    const Authority* authority = judgement.by;
    // Tells who sealed the file, not whether it is unchanged; intact tells that. Where it is true,
    // both certificate and authority are set, and the code below follows them without a test.
    const bool confirmed = verdict == Trust::Verdict::trusted;
    // A company is named as this computer knows it whenever its authority signed the approval;
    // only a stranger's seal is named by what it says of itself.
    const std::string company = confirmed              ? certificate->company
                                : authority != nullptr ? authority->company
                                                       : said->company;
    const std::string department = confirmed ? certificate->department : said->department;
    const std::string who = words::who(department, company);

    json facts = json::array({row(confirmed ? "Sealed by" : "Says it is from", who), row("Made by", said->madeBy),
                              row("Made for", said->madeFor)});
    if (!said->what.empty()) facts.push_back(row("What it is", said->what));
    facts.push_back(row("Sealed on", words::when(said->time)));
    // judge leaves withdrawals null where it asked no list. Where it asked one whose folder could
    // not be reached, the reader learns how old the knowledge is.
    if (judgement.withdrawals && !judgement.withdrawals->reached()) {
        const std::string& read = judgement.withdrawals->lastRead();
        facts.push_back(row("Withdrawals last read", (read.empty() ? std::string("Never") : words::when(read)) +
                                                         " (the company folder cannot be reached now)"));
    }
    json more = json::array({row("Department key", crypto::readable(said->key))});
    if (certificate) {
        more.push_back(row("Company fingerprint", crypto::readable(certificate->authority)));
        more.push_back(row("Approved on", words::when(certificate->issued)));
    }
    more.push_back(row("Sealed as", said->name));
    more.push_back(row("Size when sealed", words::many(said->size, "byte", "bytes")));
    if (found.start != said->size) more.push_back(row("Size now", words::many(found.start, "byte", "bytes")));
    more.push_back(row("Digest when sealed", "BLAKE2b " + said->digest));
    if (!sameBytes) more.push_back(row("Digest now", "BLAKE2b " + crypto::hex(digest)));
    more.push_back(row("Seal format", std::to_string(found.version)));

    // A seal of the first format held its text as it is, where a lenient reader could take it
    // for part of the file; such a file is verified only when, read whole, it shows what was sealed.
    std::optional<description::Shown> readWhole;
    // In every other case readWhole stays empty, and the two branches that test it are passed
    // over. A file not confirmed or not intact fails anyway, so it is spared this read.
    if (confirmed && intact && found.version == 1 && !said->content.is_null()) {
        readWhole = description::read(kindSealed(*said), file.reading, file.size);
    }

    json result;
    // Who sealed it is settled before whether it changed: while the sealer is not confirmed, a
    // change is only an added sentence. The branches from the test of intact onward rest on a
    // trusted verdict.
    if (verdict == Trust::Verdict::unknown) {
        result = answer(path, "UNKNOWN_SEALER", "Unknown sealer",
                        "Its seal names " + words::quoted(company) +
                            ", which this " + words::machine + " does not know, so nothing confirms who sealed it." +
                            (intact ? "" : " It was also changed after it was sealed."));
    } else if (verdict == Trust::Verdict::unapproved) {
        result = answer(path, "UNCONFIRMED", "Not confirmed",
                        "Its seal names " + words::quoted(company) +
                            ", but the approval it carries does not hold, so nothing confirms who sealed it." +
                            (intact ? "" : " It was also changed after it was sealed."));
    } else if (verdict == Trust::Verdict::withdrawn) {
        result = answer(path, "UNCONFIRMED", "Not confirmed",
                        company + " has withdrawn the approval of the department key that sealed it, so nothing "
                                  "confirms who sealed it." +
                            (intact ? "" : " It was also changed after it was sealed."));
    } else if (verdict == Trust::Verdict::doubted) {
        // judge gives doubted only after it has set withdrawals, so the pointer is not null here.
        const Withdrawals::Trouble trouble = judgement.withdrawals->trouble();
        result = answer(path, "UNCONFIRMED", "Not confirmed",
                        doubt(trouble) + (trouble == Withdrawals::Trouble::unkept ? ", so" : ", and") +
                            " nothing confirms who sealed this file." +
                            (intact ? "" : " It was also changed after it was sealed."));
    } else if (!intact) {
        // The bytes come first: a file changed both before its seal and at its end is told as
        // changed, and an addition is named only when the bytes before the seal still match.
        const std::string how = !sameBytes  ? "It was changed after "
                                : !sameEnd && found.kind == sealblock::Found::Kind::added
                                    ? "Something was added to its end after "
                                    : "Its last lines were changed after ";
        result = answer(path, "CHANGED", "Changed", how + who + " sealed it, so it is not what they sealed.");
        json content = contentOfChange(file, *said);
        if (!content.is_null()) result["content"] = content;
    } else if (readWhole && readWhole->outcome != description::Shown::Outcome::read) {
        result = answer(path, "UNCONFIRMED", "Not confirmed",
                        "Its older kind of seal is confirmed only by reading what the file shows, and that could not "
                        "be done, so nothing confirms that it is what " + who + " sealed.");
        result["content"] = comparison::unread(*readWhole, kindSealed(*said));
    } else if (readWhole && readWhole->description != said->content) {
        result = answer(path, "CHANGED", "Changed",
                        "Its bytes are as " + who + " sealed them, but read whole it shows something else, because "
                        "its older kind of seal is read as part of it, so it is not what they sealed.");
        result["content"] = comparison::changed(said->content, readWhole->description);
    } else if (found.version == 1 && sealblock::readableAsPdf(found.seal.text)) {
        // What such text makes a PDF reader show, beyond what the comparison sees, cannot be known.
        result = answer(path, "UNCONFIRMED", "Not confirmed",
                        "Its older kind of seal holds text that a PDF reader may take for part of the file, so nothing "
                        "confirms that it shows what " + who + " sealed.");
    } else {
        // Reached only with a trusted verdict, the same bytes and end, and, for a seal of version
        // 1, none of the doubts above.
        result = answer(path, "VERIFIED", "Verified", "It is exactly as " + who + " sealed it.");
        result["ok"] = true;
        if (!said->content.is_null()) {
            // The practice company's files are forgotten with it.
            const std::string folder =
                authority->share.empty() ? files::join(places::practice(), "registry") : places::registry();
            try {
                // Noted so that noSeal can later recognise a copy of this content that carries no
                // seal.
                registry::note(folder, said->content, {files::nameOf(path), company, department, said->time, said->what});
            } catch (const std::exception&) {
                // Only the later recognition of unsealed copies is lost.
            }
        }
    }
    result["facts"] = facts;
    result["more"] = more;
    return result;
}

// The Answer record for the file open as `fd`, which the reader reads at `reading`.
json answerOf(const std::string& path, int fd, const std::string& reading, const Trust& trust) {
    struct stat seen {};
    if (::fstat(fd, &seen) != 0) return unreadable(path, errno);
    if (S_ISDIR(seen.st_mode)) {
        return answer(path, "NOT_A_FILE", "Not a file", "It is a folder that could not be looked into, so nothing in it "
                                                        "was checked.");
    }
    if (!S_ISREG(seen.st_mode)) {
        return answer(path, "NOT_A_FILE", "Not a file", "It is not an ordinary file, so it was not checked.");
    }
    const std::uint64_t size = static_cast<std::uint64_t>(seen.st_size);
    if (size == 0) return answer(path, "NO_SEAL", "No seal", "It is empty, and carries no seal.");
    try {
        Opened file{fd, size, std::nullopt, reading};
        if (size <= readWholeUpTo) file.whole = readAllOf(fd, size);
        const sealblock::Found found = file.whole ? sealblock::locate(*file.whole) : sealblock::locate(fd, size);
        switch (found.kind) {
            case sealblock::Found::Kind::none:
                return noSeal(path, file);
            case sealblock::Found::Kind::newer:
                return answer(path, "NEWER_SEAL", "Newer seal",
                              "It carries a seal from a newer version of Tolvane. Update Tolvane to check it.");
            case sealblock::Found::Kind::broken:
                return damagedSeal(path, found);
            case sealblock::Found::Kind::whole:
            case sealblock::Found::Kind::added:
                return sealedAnswer(path, file, found, trust);
        }
    } catch (const std::system_error& e) {
        // Only system errors become an answer here; any other exception goes on to the caller,
        // which has to answer for the file itself.
        return unreadable(path, e.code().value());
    }
    return unreadable(path, EIO);
}

}  // namespace

// A path that is no folder is kept even if nothing is there, so that it gets its own MISSING
// answer. A path given twice is kept twice.
std::vector<std::string> expand(const std::vector<std::string>& given) {
    std::vector<std::string> found;
    for (const std::string& path : given) {
        if (files::isFolder(path)) {
            walk(path, found);
        } else {
            found.push_back(path);
        }
        // Two folders of 60,000 files end here: walk stops in the second at 100,001. The test runs
        // after each given path, so later ones are not even looked at.
        if (found.size() > mostFiles) {
            throw Refusal("That is more than " + words::count(mostFiles) + " files. Check a smaller folder.");
        }
    }
    if (found.empty()) throw Refusal("There are no files to check in what you gave.");
    return found;
}

// judge gives out pointers into this list, so the list must stay as it is and a Trust must outlive
// the judgements it gives.
Trust::Trust(std::vector<Authority> authorities) : authorities_(std::move(authorities)) {}

std::shared_ptr<const Trust::Approval> Trust::approval(const json& carried) const {
    auto text = fields::text(carried, "text");
    auto signature = fields::text(carried, "signature");
    if (!text || !signature) return nullptr;
    // Reads from carried, not from text and signature, which may have been moved away by the time
    // it runs.
    const auto read = [&]() -> std::shared_ptr<const Approval> {
        auto certificate = Certificate::read(carried);
        if (!certificate) return nullptr;
        // Taken before the certificate is moved from, since holds needs it complete.
        const bool holds = certificate->holds();
        return std::make_shared<const Approval>(Approval{std::move(*certificate), holds});
    };
    // Only a few approvals of a usual size are kept, so that files made to carry many or large
    // ones cannot fill the memory; any other is read and verified wherever it is met.
    if (text->size() + signature->size() <= keptApprovalBytes) {
        // Both parts make the key, so the same text under another signature is judged by itself
        // and cannot borrow a kept result.
        std::pair key{std::move(*text), std::move(*signature)};
        // Held while it is verified, so that the threads that meet it at once verify it once.
        std::lock_guard lock(approvalsMutex_);
        if (auto known = approvals_.find(key); known != approvals_.end()) return known->second;
        // Nothing is dropped to make room: once 256 are kept, a new approval is read below,
        // outside the lock, each time it is met. A certificate that cannot be read is kept as
        // null, so it is not tried again.
        if (approvals_.size() < keptApprovals) return approvals_.emplace(std::move(key), read()).first->second;
    }
    return read();
}

const Withdrawals& Trust::withdrawalsOf(const Authority& authority) const {
    // Held while the company folder is read, so that it is read once however many files ask.
    std::lock_guard lock(withdrawalsMutex_);
    auto known = withdrawals_.find(authority.key);
    if (known == withdrawals_.end()) {
        known = withdrawals_.emplace(authority.key, Withdrawals::learn(authority.key, authority.share)).first;
    }
    return known->second;
}

Trust::Judgement Trust::judge(const Approval& approval, const crypto::PublicKey& sealKey) const {
    const Certificate& certificate = approval.certificate;
    for (const Authority& authority : authorities_) {
        if (authority.key != certificate.authority) continue;
        // Starts as unapproved and rises only when the tests below are met. The authority is
        // filled in at once, so that even an unapproved seal can be named by the company known
        // here.
        Judgement judgement{Verdict::unapproved, &authority, nullptr};
        // The approval has to be for this very key; a genuine one copied into a seal made with
        // another key gives unapproved.
        if (certificate.key != sealKey || !approval.holds) return judgement;
        judgement.verdict = Verdict::trusted;
        if (authority.share.empty()) return judgement;
        judgement.withdrawals = &withdrawalsOf(authority);
        // Asked before trouble, so that a withdrawal already known counts even when the list is in
        // doubt.
        if (judgement.withdrawals->withdrawn(sealKey)) {
            judgement.verdict = Verdict::withdrawn;
        } else if (judgement.withdrawals->trouble() != Withdrawals::Trouble::none) {
            judgement.verdict = Verdict::doubted;
        }
        return judgement;
    }
    // No authority known here has the key that the certificate names. With none to name the
    // company, sealedAnswer falls back on what the seal says.
    return {};
}

json one(const std::string& path, const Trust& trust) {
    // Without O_NONBLOCK, opening a pipe that nobody writes to would hang the thread before
    // answerOf could turn it away; O_NOCTTY keeps a terminal from becoming this process's own.
    files::Fd fd(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
    if (!fd) return unreadable(path, errno);
    return answerOf(path, fd.get(), path, trust);
}

// For a file the caller has already open, and which stays the caller's to close. Answers name
// path, while the content is read by the path that openedPath gives.
json opened(const std::string& path, int fd, const Trust& trust) {
    return answerOf(path, fd, files::openedPath(fd, path), trust);
}

json unopened(const std::string& path, int error) { return unreadable(path, error); }

// expand never gives an empty list, so all is at least 1 in the window's check. 1 of 2 passes the
// special cases and gives "1 of 2 files is verified"; 0 of 5 gives "None of the 5 files is
// verified".
std::string summary(std::size_t verified, std::size_t all) {
    if (all == 1) return verified == 1 ? "The file is verified" : "The file is not verified";
    if (all == 2 && verified != 1) return verified == 2 ? "Both files are verified" : "Neither file is verified";
    if (verified == all) return "All " + words::count(all) + " files are verified";
    if (verified == 0) return "None of the " + words::count(all) + " files is verified";
    return words::count(verified) + " of " + words::count(all) +
           (verified == 1 ? " files is verified" : " files are verified");
}

}  // namespace checking
