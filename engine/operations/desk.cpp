#include "operations/desk.h"

#include "base/crypto.h"
#include "base/words.h"
#include "operations/identities.h"
#include "operations/practice.h"
#include "storage/keystore.h"
#include "storage/places.h"
#include "storage/setup.h"
#include "storage/share.h"

#ifndef CORVELLSEAL_VERSION
#define CORVELLSEAL_VERSION "0"
#endif

namespace desk {
namespace {

using nlohmann::json;

json base(const char* mode, bool canCheck, bool canSeal) {
    return {{"mode", mode},
            {"practice", false},
            {"canCheck", canCheck},
            {"canSeal", canSeal},
            {"version", "corvellseal " CORVELLSEAL_VERSION}};
}

void offer(json& desk, const std::string& madeBy, const std::string& madeFor) {
    const std::string by = madeBy.empty() ? words::person() : madeBy;
    if (!by.empty()) desk["madeBy"] = by;
    if (!madeFor.empty()) desk["madeFor"] = madeFor;
}

json practiceDesk(const Practice& practice) {
    json desk = base("ready", true, true);
    desk["practice"] = true;
    desk["company"] = practice.company;
    desk["department"] = practice.department;
    desk["examples"] = practice.examples;
    offer(desk, practice.madeBy, practice.madeFor);
    return desk;
}

json waiting(const Setup& setup, const std::string& note) {
    json desk = base("waiting", false, false);
    desk["company"] = setup.company;
    desk["department"] = setup.department;
    desk["key"] = crypto::readable(*setup.key);
    if (!note.empty()) desk["note"] = note;
    return desk;
}

// Looks for the company's approval of this computer's key and keeps it when it holds; gives a
// note for the waiting page, or nothing.
std::string lookForApproval(Setup& setup) {
    Share share(setup.share);
    auto company = share.company();
    if (!company) {
        return "The company folder cannot be reached right now, so the approval cannot arrive. It arrives by itself "
               "once the folder can be reached again.";
    }
    if (company->authority != setup.authority) {
        return "The company folder now belongs to another company than the one this " + words::machine +
               " joined. Ask your IT department for a new setup line.";
    }
    auto approval = share.approvalFor(*setup.key);
    if (!approval) return "";
    auto certificate = Certificate::read(*approval);
    if (!certificate || certificate->authority != setup.authority || !certificate->holds()) {
        return "An approval in the company folder was not made by your company, so it was not used. Tell your IT "
               "department.";
    }
    if (certificate->key != *setup.key) {
        return "The approval in the company folder under this " + words::machine + "'s key is for another " +
               words::machine + ", so it was not used. Tell your IT department.";
    }
    if (certificate->department != setup.department) {
        return "The approval in the company folder is for another department than the one your setup line named, "
               "so it was not used. Tell your IT department.";
    }
    setup.certificate = certificate;
    // Named from now on as the company signed it, not as the share's file says.
    setup.company = certificate->company;
    setup.save();
    return "";
}

json checkOnly(const Setup& setup, const std::string& note) {
    json desk = base("check", true, false);
    desk["company"] = setup.company;
    desk["department"] = setup.department;
    if (!note.empty()) {
        desk["note"] = note;
        desk["sealNote"] = note;
    }
    return desk;
}

// A setup line that gave this computer no key of its own: it checks and never seals.
json checkOnlyBySetup(const Setup& setup) {
    json desk = checkOnly(setup, "");
    desk["sealNote"] =
        "Your IT department set this " + words::machine + " up to check files only, so it does not seal.";
    return desk;
}

// Why an approved computer may not seal now, or nothing when it may.
std::string whySealingStops(const Setup& setup) {
    if (!approvalHolds(setup)) {
        return "This " + words::machine +
               "'s approval to seal no longer holds, so it cannot seal. It still checks files. Ask your IT department "
               "to set it up again.";
    }
    if (!keystore::find(places::keys(), *setup.key)) {
        return "This " + words::machine +
               "'s department key is missing, so it cannot seal. It still checks files. Ask your IT department to set "
               "it up again.";
    }
    const Withdrawals withdrawals = Withdrawals::learn(setup.authority, setup.share);
    if (withdrawals.withdrawn(*setup.key)) {
        return "Your company has withdrawn this " + words::machine + "'s approval to seal. It still checks files.";
    }
    if (withdrawals.trouble() != Withdrawals::Trouble::none) {
        const bool unkept = withdrawals.trouble() == Withdrawals::Trouble::unkept;
        return doubt(withdrawals.trouble()) + (unkept ? ", so" : ", and") + " this " + words::machine +
               " does not seal until your IT department looks into it. It still checks files.";
    }
    return "";
}

json ready(const Setup& setup) {
    json desk = base("ready", true, true);
    desk["company"] = setup.company;
    desk["department"] = setup.department;
    offer(desk, setup.madeBy, setup.madeFor);
    return desk;
}

}  // namespace

json now() {
    if (auto practice = Practice::load()) return practiceDesk(*practice);
    auto setup = Setup::load();
    if (!setup) return base("new", false, false);
    if (!setup->key) return checkOnlyBySetup(*setup);
    if (!setup->certificate) {
        const std::string note = lookForApproval(*setup);
        if (!setup->certificate) return waiting(*setup, note);
    }
    const std::string stops = whySealingStops(*setup);
    if (!stops.empty()) return checkOnly(*setup, stops);
    return ready(*setup);
}

}  // namespace desk
