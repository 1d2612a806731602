/*
 * Words finished outcomes for the user and records them, keeping no state between calls. notices()
 * parts seals from checks and gives each group to single() or summary(), which pass names and
 * reasons through visible() before they reach a notice. keepInLog() takes the same outcomes with
 * their text as it is, since output::text writes them as JSON, then trims the log and replaces it.
 */
#include "fronts/watch/telling.h"

#include "base/files.h"
#include "base/output.h"
#include "base/words.h"
#include "formats/certificate.h"

#include <glib.h>

#include <cstdio>

namespace {

constexpr std::size_t listed = 4;      // files named in a summary
constexpr std::size_t opened = 20;     // files a summary's action opens
constexpr std::size_t logLines = 400;  // lines the log keeps
constexpr std::size_t mostLogBytes = 16 << 20;

const char* placeName(Place place) {
    switch (place) {
        case Place::seal:
            return "seal";
        case Place::check:
            return "check";
        case Place::downloads:
            return "downloads";
    }
    // The switch has no default, so that a compiler can warn when a new Place lacks a name here.
    return "";
}

Notice single(const Outcome& outcome) {
    // The reason may name the sealed copy, whose name is the file's own.
    return {outcome.label + ": " + visible(outcome.name), visible(outcome.reason), {outcome.open}};
}

// Once one outcome is bad, the notice is about the bad ones alone: of 40 files with 6 bad, the
// title counts 6 of 40, four are named, and the last line counts the other two.
Notice summary(const std::vector<const Outcome*>& all, bool sealing) {
    std::vector<const Outcome*> bad;
    for (const Outcome* outcome : all) {
        if (!outcome->good) bad.push_back(outcome);
    }
    Notice notice;
    const std::string count = words::count(all.size());
    if (bad.empty()) {
        notice.title = count + (sealing ? " files sealed" : " files verified");
        notice.body = sealing ? "Each sealed copy is saved beside its original." : "Each of them is what its seal says.";
    } else if (sealing) {
        notice.title = words::count(bad.size()) + " of " + count + " files could not be sealed";
    } else {
        notice.title = words::count(bad.size()) + " of " + count + (bad.size() == 1 ? " files is not verified"
                                                                                     : " files are not verified");
    }
    for (std::size_t i = 0; i < bad.size() && i < listed; ++i) {
        if (!notice.body.empty()) notice.body += '\n';
        // A failed seal gives its reason, while a failed check gives only its label.
        notice.body += visible(bad[i]->name) + ": " + (sealing ? visible(bad[i]->reason) : bad[i]->label);
    }
    if (bad.size() > listed) notice.body += "\nand " + words::count(bad.size() - listed) + " more.";
    // The action follows the text: with failures it opens those and leaves out the good files, up
    // to the limit of 20.
    const auto& shown = bad.empty() ? all : bad;
    for (std::size_t i = 0; i < shown.size() && i < opened; ++i) notice.open.push_back(shown[i]->open);
    return notice;
}

}  // namespace

std::vector<Notice> notices(const std::vector<Outcome>& outcomes) {
    std::vector<const Outcome*> seals, checks;
    // Only pointers are collected, so `outcomes` must outlive both lists; it does, as the notices
    // built from them hold their own strings.
    for (const Outcome& outcome : outcomes) (outcome.place == Place::seal ? seals : checks).push_back(&outcome);
    std::vector<Notice> told;
    for (const auto* kind : {&seals, &checks}) {
        if (kind->size() == 1) told.push_back(single(*kind->front()));
        if (kind->size() > 1) told.push_back(summary(*kind, kind == &seals));
    }
    return told;
}

std::string visible(std::string_view text) {
    std::string shown;
    const auto escaped = [&](unsigned char byte) {
        char code[8];
        std::snprintf(code, sizeof code, "\\x%02x", byte);
        shown += code;
    };
    for (std::size_t at = 0; at < text.size();) {
        const auto byte = static_cast<unsigned char>(text[at]);
        // Tested as an unsigned byte: as a signed char, the bytes from 0x80 up would be negative
        // and count as control characters. A newline becomes the four characters \x0a.
        if (byte < 0x20 || byte == 0x7f) {
            escaped(byte);
            ++at;
            continue;
        }
        // A byte that starts no well-formed character is shown as itself too: the notification
        // service takes only UTF-8, and would drop the whole notice for one such byte.
        const gunichar character = g_utf8_get_char_validated(text.data() + at, static_cast<gssize>(text.size() - at));
        // GLib gives -1 for a malformed sequence and -2 for one cut off by the end of the text.
        // Only one byte is skipped either way, so a good character right after a bad byte is still
        // shown.
        if (character == static_cast<gunichar>(-1) || character == static_cast<gunichar>(-2)) {
            escaped(byte);
            ++at;
            continue;
        }
        const std::size_t length = static_cast<std::size_t>(g_utf8_next_char(text.data() + at) - (text.data() + at));
        shown.append(text.substr(at, length));
        at += length;
    }
    return shown;
}

void keepInLog(const std::string& path, const std::vector<Outcome>& outcomes) {
    if (outcomes.empty()) return;
    std::string log;
    try {
        log = files::readPlaced(files::folderOf(path), files::nameOf(path), mostLogBytes).value_or("");
    } catch (const std::exception&) {
        // A log that cannot be read starts again.
    }
    const std::string time = now();
    for (const Outcome& outcome : outcomes) {
        log += output::text({{"time", time},
                             {"folder", placeName(outcome.place)},
                             {"file", outcome.file},
                             {"label", outcome.label},
                             {"reason", outcome.reason}}) +
               '\n';
    }
    // Counts line ends backwards until it has one more than is kept. With a limit of 2,
    // "a\nb\nc\n" is passed at positions 5, 3 and 1; the third line end closes the last line to
    // drop, and erasing through it leaves "b\nc\n".
    std::size_t lines = 0, cut = log.size();
    while (cut > 0 && lines <= logLines) {
        cut = log.rfind('\n', cut - 1);
        if (cut == std::string::npos) {
            // The start was reached first, so `lines` is within the limit and nothing is erased.
            cut = 0;
            break;
        }
        ++lines;
    }
    if (lines > logLines) log.erase(0, cut + 1);
    try {
        files::writeAtomically(path, log, 0600);
    } catch (const std::exception&) {
        // The outcomes are done; only their record is lost.
    }
}
