#include "fronts/admin/admin.h"

#include "base/arguments.h"
#include "base/crypto.h"
#include "base/files.h"
#include "base/refusal.h"
#include "base/words.h"
#include "formats/certificate.h"
#include "formats/setupline.h"
#include "formats/signedtext.h"
#include "formats/withdrawallist.h"
#include "storage/keystore.h"
#include "storage/ledger.h"
#include "storage/places.h"
#include "storage/share.h"

#include <algorithm>
#include <cstdio>
#include <iostream>
#include <unistd.h>
#include <utility>

namespace admin {
namespace {

// Characters that move the cursor, start a terminal's commands, or turn or hide the text around
// them, so that a name could show as another: the C0 and C1 controls and Unicode's marks of
// direction and its invisible characters.
bool hidden(char32_t c) {
    return c < 0x20 || (c >= 0x7f && c <= 0x9f) || c == 0x061c || c == 0x00ad || (c >= 0x200b && c <= 0x200f) ||
           (c >= 0x2028 && c <= 0x202e) || (c >= 0x2060 && c <= 0x206f) || c == 0xfeff || (c >= 0xfff9 && c <= 0xfffb);
}

// The character of the well-formed UTF-8 sequence at the start of `text`, and its length; a
// length of 0 when none starts there.
std::pair<char32_t, std::size_t> characterAt(std::string_view text) {
    const unsigned char lead = static_cast<unsigned char>(text[0]);
    if (lead < 0x80) return {lead, 1};
    std::size_t length = 0;
    char32_t c = 0;
    if (lead >= 0xc2 && lead <= 0xdf) {
        length = 2, c = lead & 0x1f;
    } else if (lead >= 0xe0 && lead <= 0xef) {
        length = 3, c = lead & 0x0f;
    } else if (lead >= 0xf0 && lead <= 0xf4) {
        length = 4, c = lead & 0x07;
    }
    if (length == 0 || text.size() < length) return {0, 0};
    for (std::size_t i = 1; i < length; ++i) {
        const unsigned char next = static_cast<unsigned char>(text[i]);
        if ((next & 0xc0) != 0x80) return {0, 0};
        c = c << 6 | (next & 0x3f);
    }
    // No overlong forms, no surrogates, nothing past U+10FFFF.
    if ((length == 3 && (c < 0x800 || (c >= 0xd800 && c <= 0xdfff))) || (length == 4 && (c < 0x10000 || c > 0x10ffff))) {
        return {0, 0};
    }
    return {c, length};
}

// A text from the share folder as the terminal shows it: those characters and bytes that are
// not UTF-8 written out, so that no name can start a line of its own, move the cursor or pass
// for another.
std::string shown(std::string_view text) {
    static const char digits[] = "0123456789abcdef";
    const auto code = [&](const char* prefix, char32_t value, int places, std::string& out) {
        out += prefix;
        for (int shift = 4 * (places - 1); shift >= 0; shift -= 4) out += digits[(value >> shift) & 15];
    };
    std::string out;
    for (std::size_t at = 0; at < text.size();) {
        const auto [c, length] = characterAt(text.substr(at));
        if (length == 0) {
            code("\\x", static_cast<unsigned char>(text[at]), 2, out);
            ++at;
            continue;
        }
        if (c == '\n') {
            out += "\\n";
        } else if (hidden(c)) {
            code(c < 0x80 ? "\\x" : "\\u", c, c < 0x80 ? 2 : 4, out);
        } else {
            out.append(text.substr(at, length));
        }
        at += length;
    }
    return out;
}

std::string absolute(const std::string& path) {
    if (!path.empty() && path.front() == '/') return path;
    char here[4096];
    if (::getcwd(here, sizeof here) == nullptr) throw Refusal("The present folder cannot be read.");
    return files::join(here, path);
}

Share shareOf(const Arguments& arguments) {
    return Share(absolute(arguments.required("share", "Name the company's share folder with --share.")));
}

Share::Company companyOf(const Share& share) {
    auto company = share.company();
    if (!company) throw Refusal("There is no company in " + share.folder() + ". Make one with admin new-company.");
    return *company;
}

crypto::KeyPair authorityOf(const Share::Company& company) {
    auto secret = keystore::find(places::companies(), company.authority);
    if (!secret) {
        throw Refusal("This computer does not hold the authority of " + company.name +
                      ". Run this where the company was made.");
    }
    return {company.authority, *secret};
}

std::string typedKey(const Arguments& arguments) {
    auto key = crypto::compactTyped(arguments.required("key", "Give the " + words::machine + "'s key with --key."));
    if (!key) throw Refusal("That is not a key. A key is 24 letters and digits, as Tolvane shows it.");
    return *key;
}

void newCompany(const Arguments& arguments) {
    const std::string name = arguments.required("name", "Name the company with --name.");
    if (name.find_first_not_of(" \t") == std::string::npos) throw Refusal("Name the company with --name.");
    Share share = shareOf(arguments);
    files::makeFolders(share.folder(), 0755);
    if (share.company()) throw Refusal("There is a company in " + share.folder() + " already.");
    crypto::KeyPair authority = crypto::makeKeys();
    keystore::keep(places::companies(), authority);
    Ledger ledger = Ledger::of(authority.pub, name, share.folder());
    ledger.save();
    share.create({name, authority.pub});
    // Published from the start, so that every computer that joins has seen a list and can tell
    // when one goes missing.
    share.publish(WithdrawalList::make(ledger.counter, ledger.withdrawn, authority));
    std::cout << "Made the company " << name << " in " << share.folder() << ".\n"
              << "Its fingerprint: " << crypto::readable(authority.pub) << "\n"
              << "Its authority key is kept in " << places::companies() << "; keep that folder safe.\n";
}

void setupLine(const Arguments& arguments) {
    Share share = shareOf(arguments);
    SetupLine line;
    line.share = share.folder();
    // Computers join under exactly this name, so it carries no spaces around it.
    const std::string& department = arguments.required("department", "Name the department with --department.");
    const std::size_t first = department.find_first_not_of(" \t");
    if (first == std::string::npos) throw Refusal("Name the department with --department.");
    line.department = department.substr(first, department.find_last_not_of(" \t") - first + 1);
    line.authority = companyOf(share).authority;
    line.downloads = arguments.flags.count("downloads") != 0;
    line.autostart = arguments.flags.count("autostart") != 0;
    line.seal = arguments.flags.count("check-only") == 0;
    std::cout << line.text() << "\n";
}

void requests(const Arguments& arguments) {
    Share share = shareOf(arguments);
    companyOf(share);
    auto waiting = share.requests();
    if (waiting.empty()) std::cout << "No " << words::machine << " is waiting to join.\n";
    for (const auto& request : waiting) {
        std::cout << crypto::readable(request.key) << "  " << shown(request.department) << "  "
                  << shown(request.computer) << "  " << shown(request.user) << "  " << shown(request.time) << "\n";
    }
}

// Approves a waiting computer for the department it asks for, and for no other: with
// --department, only when that is the one it asks for.
void approve(const Arguments& arguments) {
    Share share = shareOf(arguments);
    const Share::Company company = companyOf(share);
    const std::string key = typedKey(arguments);
    const std::string* department = arguments.option("department");
    for (const auto& request : share.requests()) {
        if (crypto::compact(request.key) != key) continue;
        if (department && *department != request.department) {
            throw Refusal("That " + words::machine + " asks to join " + request.department + ", not " + *department +
                          ", so it was not approved.");
        }
        const crypto::KeyPair authority = authorityOf(company);
        Ledger ledger = Ledger::of(company.authority, company.name, share.folder());
        if (ledger.isWithdrawn(request.key)) {
            throw Refusal("The approval of that key was withdrawn, and a withdrawn key is never approved again. Have "
                          "that computer join again, with a new key.");
        }
        // The company's name as it was made here: anyone who may write in the share could change its file.
        const Certificate certificate = Certificate::issue(ledger.company, request.department, authority, request.key);
        // Recorded first, so that it can be withdrawn whatever becomes of the share folder.
        if (!ledger.approvalFor(key)) {
            ledger.approvals.push_back({request.key, request.department, request.computer, certificate.issued});
        }
        ledger.save();
        share.approve(certificate);
        share.forget(request.key);
        std::cout << "Approved " << crypto::readable(request.key) << " for " << shown(request.department) << " ("
                  << shown(request.computer) << ").\n";
        return;
    }
    auto approval = share.approvalFor(key);
    auto certificate = approval ? Certificate::read(*approval) : std::nullopt;
    const bool holds = certificate && certificate->authority == company.authority &&
                       crypto::compact(certificate->key) == key && certificate->holds();
    if (holds || Ledger::of(company.authority, company.name, share.folder()).approvalFor(key)) {
        throw Refusal("That key is approved already.");
    }
    if (share.approvalPlaced(key)) {
        throw Refusal("The approval of that key in " + share.folder() + " was not made by " + company.name +
                      ", so it approves nothing. Remove it, and have that computer join again.");
    }
    throw Refusal("No " + words::machine + " with that key is waiting to join. Check the key with admin requests.");
}

// The company of the share folder, from this computer's own records when it holds them, so that
// a company file removed from the folder cannot stop a withdrawal.
Share::Company withdrawingCompany(const Share& share) {
    if (auto ledger = Ledger::forShare(share.folder())) return {ledger->company, ledger->authority};
    return companyOf(share);
}

void withdraw(const Arguments& arguments) {
    Share share = shareOf(arguments);
    const Share::Company company = withdrawingCompany(share);
    const std::string print = typedKey(arguments);
    const crypto::KeyPair authority = authorityOf(company);
    Ledger ledger = Ledger::of(company.authority, company.name, share.folder());

    std::optional<crypto::PublicKey> key;
    std::string department;
    if (const Ledger::Approval* approval = ledger.approvalFor(print)) {
        key = approval->key;
        department = approval->department;
    } else if (auto found = share.approvalFor(print)) {
        // Approved before this computer kept records: the folder's approval counts only when it holds.
        auto certificate = Certificate::read(*found);
        if (certificate && certificate->authority == company.authority && crypto::compact(certificate->key) == print &&
            certificate->holds()) {
            key = certificate->key;
            department = certificate->department;
        }
    }
    if (!key) {
        for (const auto& withdrawn : ledger.withdrawn) {
            if (crypto::compact(withdrawn) == print) key = withdrawn;
        }
    }
    if (!key) {
        throw Refusal("No approval with that key was found in the records of " + company.name +
                      " on this computer or in " + share.folder() + ".");
    }

    // Whatever list the folder holds now that the company made, the new one comes after it.
    std::optional<WithdrawalList> published;
    if (auto listing = share.withdrawals(); listing.state == Share::Listing::State::found) {
        published = WithdrawalList::read(listing.value, company.authority);
    }
    if (published) {
        ledger.counter = std::max(ledger.counter, published->counter);
        for (const auto& withdrawn : published->keys) {
            if (!ledger.isWithdrawn(withdrawn)) ledger.withdrawn.push_back(withdrawn);
        }
    }
    if (!ledger.isWithdrawn(*key)) ledger.withdrawn.push_back(*key);
    ++ledger.counter;
    // Kept here before it is published, so that the counter never goes back.
    ledger.save();
    try {
        share.publish(WithdrawalList::make(ledger.counter, ledger.withdrawn, authority));
    } catch (const std::exception&) {
        throw Refusal("The withdrawal is kept in the records of " + company.name + " on this computer, but it could not "
                      "be published in " + share.folder() + ". Run this again once that folder can be reached.");
    }
    std::cout << "Withdrew the approval of " << crypto::readable(*key)
              << (department.empty() ? std::string() : " for " + shown(department)) << ".\n";
}

}  // namespace

int run(const std::vector<std::string>& words) {
    try {
        crypto::start();
        const std::string command = words.empty() ? "" : words[0];
        if (command == "new-company") {
            newCompany(Arguments::read(words, {"name", "share"}));
        } else if (command == "setup-line") {
            setupLine(Arguments::read(words, {"share", "department"}, {"downloads", "autostart", "check-only"}));
        } else if (command == "requests") {
            requests(Arguments::read(words, {"share"}));
        } else if (command == "approve") {
            approve(Arguments::read(words, {"share", "key", "department"}));
        } else if (command == "withdraw") {
            withdraw(Arguments::read(words, {"share", "key"}));
        } else {
            throw Refusal("Say what to do: new-company, setup-line, requests, approve or withdraw.");
        }
    } catch (const Refusal& refusal) {
        // Its sentence may name the company as the share folder names it.
        std::cerr << "corvellseal: " << shown(refusal.what()) << "\n";
        return 1;
    } catch (const std::exception& problem) {
        std::cerr << "corvellseal: that could not be done (" << problem.what() << ").\n";
        return 1;
    }
    return 0;
}

}  // namespace admin
