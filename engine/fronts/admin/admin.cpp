#include "fronts/admin/admin.h"

#include "base/arguments.h"
#include "base/crypto.h"
#include "base/files.h"
#include "base/refusal.h"
#include "formats/certificate.h"
#include "formats/setupline.h"
#include "formats/signedtext.h"
#include "storage/keystore.h"
#include "storage/places.h"
#include "storage/share.h"

#include <cstdio>
#include <iostream>
#include <unistd.h>

namespace admin {
namespace {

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
    auto key = crypto::compactTyped(arguments.required("key", "Give the Mac's key with --key."));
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
    share.create({name, authority.pub});
    std::cout << "Made the company " << name << " in " << share.folder() << ".\n"
              << "Its fingerprint: " << crypto::readable(authority.pub) << "\n"
              << "Its authority key is kept in " << places::companies() << "; keep that folder safe.\n";
}

void setupLine(const Arguments& arguments) {
    Share share = shareOf(arguments);
    SetupLine line;
    line.share = share.folder();
    line.department = arguments.required("department", "Name the department with --department.");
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
    if (waiting.empty()) std::cout << "No Mac is waiting to join.\n";
    for (const auto& request : waiting) {
        std::cout << crypto::readable(request.key) << "  " << request.department << "  " << request.computer << "  "
                  << request.user << "  " << request.time << "\n";
    }
}

void approve(const Arguments& arguments) {
    Share share = shareOf(arguments);
    const Share::Company company = companyOf(share);
    const std::string key = typedKey(arguments);
    for (const auto& request : share.requests()) {
        if (crypto::compact(request.key) != key) continue;
        const crypto::KeyPair authority = authorityOf(company);
        share.approve(Certificate::issue(company.name, request.department, authority, request.key));
        share.forget(request.key);
        std::cout << "Approved " << crypto::readable(request.key) << " for " << request.department << " ("
                  << request.computer << ").\n";
        return;
    }
    if (share.approvalFor(key)) throw Refusal("That key is approved already.");
    throw Refusal("No Mac with that key is waiting to join. Check the key with admin requests.");
}

void withdraw(const Arguments& arguments) {
    Share share = shareOf(arguments);
    const Share::Company company = companyOf(share);
    const std::string key = typedKey(arguments);
    auto approval = share.approvalFor(key);
    auto certificate = approval ? Certificate::read(*approval) : std::nullopt;
    if (!certificate || certificate->authority != company.authority) {
        throw Refusal("No approval with that key was found in " + share.folder() + ".");
    }
    const crypto::KeyPair authority = authorityOf(company);
    share.withdraw(Signed::make(contexts::withdrawal, {{"v", 1}, {"key", crypto::base64(certificate->key)}, {"time", now()}},
                                authority.secret),
                   certificate->key);
    std::cout << "Withdrew the approval of " << crypto::readable(certificate->key) << " for "
              << certificate->department << ".\n";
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
            approve(Arguments::read(words, {"share", "key"}));
        } else if (command == "withdraw") {
            withdraw(Arguments::read(words, {"share", "key"}));
        } else {
            throw Refusal("Say what to do: new-company, setup-line, requests, approve or withdraw.");
        }
    } catch (const Refusal& refusal) {
        std::cerr << "corvellseal: " << refusal.what() << "\n";
        return 1;
    } catch (const std::exception& problem) {
        std::cerr << "corvellseal: that could not be done (" << problem.what() << ").\n";
        return 1;
    }
    return 0;
}

}  // namespace admin
