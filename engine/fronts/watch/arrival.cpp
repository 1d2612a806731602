#include "fronts/watch/arrival.h"

#include "base/crypto.h"
#include "base/files.h"
#include "base/words.h"
#include "formats/sealblock.h"
#include "storage/setup.h"

#include <cerrno>
#include <fcntl.h>
#include <system_error>
#include <unistd.h>

namespace {

using nlohmann::json;

// How long what was read of the setup is used before it is read again, so that a burst reads it
// once and a withdrawal still stops sealing soon.
constexpr std::chrono::seconds fresh(10);

// An ordinary file itself, never what a link points to: nothing for anything else. The
// descriptor is not open when the file cannot be read, and `error` says why; what it is was
// still learnt.
std::optional<files::Fd> openPlain(const std::string& path, struct stat& seen, int& error) {
    if (::lstat(path.c_str(), &seen) != 0 || !S_ISREG(seen.st_mode)) return std::nullopt;
    files::Fd fd(::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
    error = fd ? 0 : errno;
    // Made a link since it was looked at: the link is left alone like any other.
    if (error == ELOOP) return std::nullopt;
    struct stat opened {};
    if (fd && (::fstat(fd.get(), &opened) != 0 || opened.st_ino != seen.st_ino || opened.st_dev != seen.st_dev)) {
        return std::nullopt;
    }
    return fd;
}

// Whether some process still has the file open for writing, so that it is not whole yet: the
// kernel refuses a read lease then. Its close brings the file again. A file whose lease cannot be
// asked for (another owner, a filesystem without leases) counts as whole.
bool beingWritten(const files::Fd& fd) {
    if (!fd) return false;
    if (::fcntl(fd.get(), F_SETLEASE, F_RDLCK) == 0) {
        ::fcntl(fd.get(), F_SETLEASE, F_UNLCK);
        return false;
    }
    return errno == EAGAIN;
}

std::string digestOf(int fd) {
    crypto::Digest digest;
    files::ReadBuffer buffer;
    buffer.reserve(1 << 20);
    for (off_t at = 0;;) {
        const ssize_t n = ::pread(fd, buffer.data(), buffer.size(), at);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) throw std::system_error(errno, std::generic_category());
        if (n == 0) break;
        digest.add(buffer.data(), static_cast<std::size_t>(n));
        at += n;
    }
    return crypto::hex(digest.finish());
}

// The seal in the file, when it carries one that can be read.
std::optional<json> sealIn(int fd, const struct stat& seen, bool& carries) {
    const sealblock::Found found = sealblock::locate(fd, static_cast<std::uint64_t>(seen.st_size));
    carries = found.kind != sealblock::Found::Kind::none;
    if (found.kind != sealblock::Found::Kind::whole && found.kind != sealblock::Found::Kind::added) return std::nullopt;
    json body = found.seal.body();
    if (!body.is_object()) return std::nullopt;
    return body;
}

// A download still on its way, under the name browsers give it until it is whole; it arrives
// again under its own name then.
bool partialDownload(const std::string& name) {
    for (const std::string_view partial : {".part", ".crdownload", ".partial", ".download"}) {
        if (name.size() > partial.size() && name.compare(name.size() - partial.size(), partial.size(), partial) == 0) {
            return true;
        }
    }
    return false;
}

// "Lease for Flat 2" from "Lease for Flat 2.pdf".
std::string whatFrom(const std::string& name) {
    const std::size_t dot = name.find_last_of('.');
    return dot == 0 || dot == std::string::npos ? name : name.substr(0, dot);
}

}  // namespace

void Handler::refresh(const std::string& noSeal) {
    std::lock_guard lock(mutex_);
    noSeal_ = noSeal;
    sealing_.reset();
    trust_.reset();
}

Handler::Sealing Handler::sealing() {
    std::lock_guard lock(mutex_);
    const auto now = std::chrono::steady_clock::now();
    if (!sealing_ || now - read_ > fresh) {
        Sealing found;
        found.sealer = Sealer::ofDepartment();
        if (found.sealer) {
            auto setup = Setup::load();
            const bool remembered = setup && setup->madeFor.find_first_not_of(" \t") != std::string::npos;
            found.madeFor = remembered ? setup->madeFor : found.sealer->company;
        }
        sealing_ = std::move(found);
        read_ = now;
    }
    return *sealing_;
}

std::shared_ptr<const checking::Trust> Handler::trust() {
    std::lock_guard lock(mutex_);
    if (!trust_) trust_ = std::make_shared<const checking::Trust>(trusted());
    return trust_;
}

bool Handler::learn(const std::string& path) {
    struct stat seen {};
    int error = 0;
    auto fd = openPlain(path, seen, error);
    if (!fd || !*fd) return true;
    try {
        bool carries = false;
        auto seal = sealIn(fd->get(), seen, carries);
        if (seal) {
            auto name = fields::text(*seal, "name");
            auto digest = fields::text(*seal, "blake2b");
            if (name && digest) index_.add(*name, *digest);
        }
        return carries;
    } catch (const std::exception&) {
        return true;
    }
}

// Whether a sealed copy of this very original is among the names a seal of it would have taken.
bool Handler::copied(const std::string& path, const std::string& digest) {
    const std::string folder = files::folderOf(path), name = files::nameOf(path);
    for (int attempt = 1, missing = 0; attempt < 1000 && missing < 3; ++attempt) {
        const std::string copy = files::join(folder, sealing::copyName(name, attempt));
        if (!files::exists(copy)) {
            ++missing;
            continue;
        }
        missing = 0;
        learn(copy);
    }
    return index_.has(name, digest);
}

std::optional<Outcome> Handler::seal(const std::string& path) {
    struct stat seen {};
    int error = 0;
    auto fd = openPlain(path, seen, error);
    if (!fd || beingWritten(*fd)) return std::nullopt;
    Outcome outcome;
    outcome.place = Place::seal;
    outcome.file = outcome.open = path;
    outcome.name = files::nameOf(path);
    outcome.label = "Not sealed";
    if (*fd) {
        try {
            if (learn(path)) return std::nullopt;
            if (copied(path, digestOf(fd->get()))) return std::nullopt;
        } catch (const std::exception&) {
            // Unreadable: sealing says why.
        }
    }
    const std::string print = Seen::fingerprint(seen);
    if (seen_.matches(path, print)) return std::nullopt;

    const Sealing now = sealing();
    if (!now.sealer) {
        std::lock_guard lock(mutex_);
        outcome.reason = noSeal_.empty() ? "Your company has withdrawn this " + words::machine + "'s approval to seal."
                                         : noSeal_;
        outcome.cannotSeal = true;
        return outcome;
    }
    sealing::Words words;
    words.madeBy = words::person();
    if (words.madeBy.empty()) words.madeBy = now.sealer->department;
    words.madeFor = now.madeFor;
    words.what = whatFrom(outcome.name);
    // Read through what was opened and looked at: a link put in its place since is never followed.
    json sealed = *fd ? sealing::opened(path, fd->get(), words, *now.sealer) : sealing::unopened(path, error);
    fd.reset();
    outcome.fingerprint = print;
    if (!sealed.value("ok", false)) {
        outcome.reason = sealed.value("error", "It could not be sealed.");
        return outcome;
    }
    const std::string copy = sealed.value("out", "");
    learn(copy);
    outcome.good = true;
    outcome.label = "Sealed";
    outcome.open = copy;
    outcome.reason = sealed.contains("note") ? sealed.value("note", "")
                                             : "Saved beside the original as " + sealed.value("outName", "") + ".";
    return outcome;
}

std::optional<Outcome> Handler::check(const Arrival& arrival) {
    struct stat seen {};
    int error = 0;
    auto fd = openPlain(arrival.path, seen, error);
    if (!fd || beingWritten(*fd)) return std::nullopt;
    const std::string print = Seen::fingerprint(seen);
    if (seen_.matches(arrival.path, print)) return std::nullopt;
    if (arrival.place == Place::downloads) {
        bool carries = false;
        try {
            if (*fd) sealIn(fd->get(), seen, carries);
        } catch (const std::exception&) {
            return std::nullopt;
        }
        if (!carries) return std::nullopt;
    }
    json answer;
    try {
        answer = *fd ? checking::opened(arrival.path, fd->get(), *trust()) : checking::unopened(arrival.path, error);
    } catch (const std::exception&) {
        answer = {{"name", files::nameOf(arrival.path)},
                  {"ok", false},
                  {"status", "UNREADABLE"},
                  {"label", "Not readable"},
                  {"reason", "It could not be checked, so nothing was confirmed."}};
    }
    Outcome outcome;
    outcome.place = arrival.place;
    outcome.file = outcome.open = arrival.path;
    outcome.name = answer.value("name", files::nameOf(arrival.path));
    outcome.label = answer.value("label", "");
    outcome.reason = answer.value("reason", "");
    outcome.good = answer.value("ok", false) && answer.value("status", "") == "VERIFIED";
    outcome.fingerprint = print;
    return outcome;
}

std::optional<Outcome> Handler::handle(const Arrival& arrival) {
    const std::string name = files::nameOf(arrival.path);
    if (name.rfind('.', 0) == 0 || partialDownload(name)) return std::nullopt;
    try {
        return arrival.place == Place::seal ? seal(arrival.path) : check(arrival);
    } catch (const std::exception&) {
        return std::nullopt;
    }
}
