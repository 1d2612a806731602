#include "operations/practice.h"

#include "base/files.h"
#include "base/pdfwriter.h"
#include "base/refusal.h"
#include "base/words.h"
#include "formats/description.h"
#include "formats/sealblock.h"
#include "formats/signedtext.h"
#include "operations/sealing.h"
#include "storage/keystore.h"
#include "storage/places.h"
#include "storage/registry.h"

#include <cstdio>
#include <sys/random.h>
#include <system_error>

namespace {

using nlohmann::json;

const char* const practiceCompany = "Practice Lettings";
const char* const practiceDepartment = "Lettings";
// Far more than the practice's state holds.
constexpr std::size_t mostBytes = 1 << 20;

std::string lease(const std::string& rent, const std::string& producer) {
    const std::vector<pdfwriter::Line> lines = {
        {72, 760, 20, true, "Residential lease"},
        {72, 730, 12, false, "12 Example Street, Flat 3, Exampleton"},
        {72, 690, 12, false, "Landlord: Practice Lettings Ltd"},
        {72, 670, 12, false, "Tenant: A. Sample"},
        {72, 650, 12, false, "Start of the tenancy: 1 April 2025"},
        {72, 630, 12, false, "Length of the tenancy: 12 months"},
        {72, 610, 12, false, "Monthly rent: " + rent},
        {72, 590, 12, false, "Deposit: 1,800"},
        {72, 560, 12, false, "The rent is paid on the first day of each month."},
        {72, 530, 12, false, "Signed by both parties on 14 March 2025."},
    };
    return pdfwriter::onePage(lines, {"Lease, 12 Example Street", producer, "D:20250314100500Z"});
}

std::string randomName(const std::string& prefix) {
    unsigned char bytes[6];
    if (::getrandom(bytes, sizeof bytes, 0) != static_cast<ssize_t>(sizeof bytes)) {
        throw std::system_error(errno, std::generic_category(), "random");
    }
    return prefix + crypto::hex(std::string_view(reinterpret_cast<const char*>(bytes), sizeof bytes));
}

Refusal notOpened() {
    return Refusal("The practice company could not be opened, because Tolvane cannot write in " + places::engine() +
                   ".");
}

}  // namespace

std::optional<Practice> Practice::load() {
    std::optional<std::string> bytes;
    try {
        bytes = files::readPlaced(places::practice(), "state.json", mostBytes);
    } catch (const std::exception&) {
        return std::nullopt;
    }
    if (!bytes) return std::nullopt;
    json value = json::parse(*bytes, nullptr, false);
    auto name = fields::text(value, "company");
    auto dept = fields::text(value, "department");
    auto authority = fields::key(value, "authority");
    auto key = fields::key(value, "key");
    if (!name || !dept || !authority || !key || !value.contains("examples") || !value["examples"].is_array()) {
        return std::nullopt;
    }
    Practice practice{*name, *dept, *authority, *key, Certificate::read(value.value("certificate", json())), {},
                      fields::text(value, "madeBy").value_or(""), fields::text(value, "madeFor").value_or("")};
    for (const auto& example : value["examples"]) {
        if (example.is_string()) practice.examples.push_back(example);
    }
    return practice;
}

void Practice::start() {
    if (load()) return;
    // A practice folder whose state cannot be read is no practice; it would only block the new one.
    if (files::exists(places::practice())) stop();
    const std::string engine = places::engine();
    const std::string building = files::join(engine, randomName(".tolvane-practice-"));
    try {
        files::makeFolders(building, 0700);
        const std::string examples = places::practiceFiles();
        files::makeFolders(examples, 0755);

        crypto::KeyPair authority = crypto::makeKeys();
        crypto::KeyPair keys = crypto::makeKeys();
        Certificate certificate = Certificate::issue(practiceCompany, practiceDepartment, authority, keys.pub);
        keystore::keep(files::join(building, "keys"), keys);
        const Sealer sealer{practiceCompany, practiceDepartment, keys.pub, keys.secret, certificate, true};
        const sealing::Words words{"Lease, 12 Example Street", "A. Sample, tenant", "Practice Lettings Ltd"};

        // The lease as it was sealed; what it shows is read from the very bytes that are sealed.
        const std::string original = lease("1,200", "Tolvane practice");
        files::Draft sealedCopy(examples, 0644);
        sealedCopy.write(original);
        sealing::Original facts;
        facts.size = original.size();
        facts.digest = crypto::hash(original);
        facts.name = "lease.pdf";
        facts.tail = sealblock::pdfTail(original);
        facts.time = now();
        description::Shown shown = description::read(description::Kind::pdf, sealedCopy.readablePath(), original.size());
        facts.content = shown.description;
        const std::string seal = sealing::block(facts, words, sealer);
        sealedCopy.write(seal);

        // The rent changed afterwards under the same seal (same length, so the PDF stays whole),
        // and the lease saved again by another program, which drops what it does not know.
        const std::vector<std::pair<std::string, std::string>> copies = {
            {"lease (rent changed).sealed.pdf", lease("1,900", "Tolvane practice") + seal},
            {"lease (saved again).pdf", lease("1,200", "Another PDF program 4.2")},
        };
        std::vector<std::string> paths = {files::join(examples, "lease.sealed.pdf")};
        sealedCopy.replace("lease.sealed.pdf");
        for (const auto& [name, bytes] : copies) {
            files::writeAtomically(files::join(examples, name), bytes, 0644);
            paths.push_back(files::join(examples, name));
        }
        if (!facts.content.is_null()) {
            registry::note(files::join(building, "registry"), facts.content,
                           {"lease.sealed.pdf", practiceCompany, practiceDepartment, facts.time, words.what});
        }

        json state = {{"v", 1},
                      {"company", practiceCompany},
                      {"department", practiceDepartment},
                      {"authority", crypto::base64(authority.pub)},
                      {"key", crypto::base64(keys.pub)},
                      {"certificate", certificate.toJson()},
                      {"examples", paths},
                      {"madeBy", words::person()},
                      {"madeFor", ""}};
        files::writeAtomically(files::join(building, "state.json"), state.dump(2) + "\n", 0600);
        // The practice opens in this one step; a kill before it leaves no practice at all.
        if (std::rename(building.c_str(), places::practice().c_str()) != 0) throw notOpened();
    } catch (const std::system_error&) {
        files::remove(building);
        throw notOpened();
    } catch (...) {
        files::remove(building);
        throw;
    }
}

void Practice::stop() {
    const std::string practice = places::practice();
    if (!files::exists(practice)) {
        files::remove(places::practiceFiles());
        return;
    }
    // It ends in this one step; what is left is removed after.
    const std::string gone = files::join(places::engine(), randomName(".tolvane-practice-"));
    if (std::rename(practice.c_str(), gone.c_str()) != 0) {
        throw Refusal("The practice company could not be ended, because Tolvane cannot write in " + places::engine() +
                      ".");
    }
    files::remove(gone);
    files::remove(places::practiceFiles());
}

void Practice::remember(const std::string& madeBy, const std::string& madeFor) {
    auto bytes = files::readPlaced(places::practice(), "state.json", mostBytes);
    json value = json::parse(bytes.value_or(""), nullptr, false);
    if (!value.is_object()) return;
    const std::string path = files::join(places::practice(), "state.json");
    value["madeBy"] = madeBy;
    value["madeFor"] = madeFor;
    files::writeAtomically(path, value.dump(2) + "\n", 0600);
}
