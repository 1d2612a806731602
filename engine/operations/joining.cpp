#include "operations/joining.h"

#include "base/files.h"
#include "base/refusal.h"
#include "base/words.h"
#include "formats/setupline.h"
#include "formats/signedtext.h"
#include "operations/desk.h"
#include "operations/practice.h"
#include "storage/keystore.h"
#include "storage/places.h"
#include "storage/setup.h"
#include "storage/share.h"

#include <algorithm>
#include <unistd.h>

namespace joining {
namespace {

using nlohmann::json;

std::string trimmed(const std::string& text) {
    const char* space = " \t\r\n\f\v";
    std::size_t first = text.find_first_not_of(space);
    if (first == std::string::npos) return "";
    return text.substr(first, text.find_last_not_of(space) - first + 1);
}

bool sameName(const std::string& a, const std::string& b) {
    const auto lower = [](unsigned char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : static_cast<char>(c); };
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [&](char x, char y) { return lower(x) == lower(y); });
}

std::string computerName() {
    char name[256] = {};
    if (::gethostname(name, sizeof name - 1) != 0) return "";
    return name;
}

// The company in the line's folder, refusing when it is another than the line names.
std::optional<Share::Company> companyOf(const SetupLine& line) {
    auto company = Share(line.share).company();
    if (company && company->authority != line.authority) {
        throw Refusal("The company folder that this setup line names belongs to another company. Ask your IT "
                      "department for a new setup line.");
    }
    return company;
}

}  // namespace

json plan(std::string_view text) {
    const SetupLine line = SetupLine::read(text);
    const bool reachable = companyOf(line).has_value();
    return {{"share", line.share},
            {"department", line.department},
            {"authority", crypto::readable(line.authority)},
            {"downloads", line.downloads},
            {"autostart", line.autostart},
            {"reachable", reachable}};
}

json join(std::string_view text, const std::string& department) {
    const SetupLine line = SetupLine::read(text);
    const std::string typed = trimmed(department);
    if (typed.empty()) throw Refusal("Name your department, as your IT department calls it.");
    // The IT side made the line for one department and approves this computer for that one only,
    // so the request names the line's department, as the line spells it.
    if (!sameName(typed, line.department)) {
        throw Refusal("This setup line is for " + words::quoted(line.department) + ", not " + words::quoted(typed) +
                      ". Name that department, or ask your IT department for a line for yours.");
    }
    const std::string& name = line.department;
    auto company = companyOf(line);
    if (!company) {
        throw Refusal("The company folder " + line.share + " cannot be reached right now. Connect to it, then try "
                      "again.");
    }
    Setup setup;
    setup.company = company->name;
    setup.authority = company->authority;
    setup.share = line.share;
    setup.department = name;
    setup.downloads = line.downloads;
    setup.autostart = line.autostart;
    if (line.seal) {
        crypto::KeyPair keys = crypto::makeKeys();
        try {
            keystore::keep(places::keys(), keys);
        } catch (const std::exception&) {
            throw Refusal("This " + words::machine + "'s department key could not be saved in " + places::engine() +
                          ".");
        }
        const Signed request = Signed::make(contexts::request,
                                            {{"v", 1},
                                             {"department", name},
                                             {"key", crypto::base64(keys.pub)},
                                             {"computer", computerName()},
                                             {"user", words::person()},
                                             {"time", now()}},
                                            keys.secret);
        try {
            Share(line.share).leave(request, keys.pub);
        } catch (const std::exception&) {
            throw Refusal("This " + words::machine + "'s request could not be left in the company folder " +
                          line.share + ". Ask your IT department whether you may write there.");
        }
        setup.key = keys.pub;
    }
    try {
        setup.save();
    } catch (const std::exception&) {
        throw Refusal("This " + words::machine + "'s setup could not be saved in " + places::engine() + ".");
    }
    // Joining a real company ends the practice one, once the joining cannot fail any more.
    Practice::stop();
    for (const std::string& folder : {places::sealFolder(), places::checkFolder()}) {
        try {
            files::makeFolders(folder, 0755);
        } catch (const std::exception&) {
            // The setup stands without them; they are made again on the next join.
        }
    }
    return desk::now();
}

}  // namespace joining
