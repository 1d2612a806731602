#include "operations/identities.h"

#include "base/files.h"
#include "base/words.h"
#include "operations/practice.h"
#include "storage/keystore.h"
#include "storage/places.h"
#include "storage/setup.h"

std::optional<Sealer> Sealer::find() {
    if (auto practice = Practice::load()) {
        auto secret = keystore::find(files::join(places::practice(), "keys"), practice->key);
        if (!secret || !practice->certificate) return std::nullopt;
        return Sealer{practice->company, practice->department, practice->key, *secret, *practice->certificate, true};
    }
    return ofDepartment();
}

std::optional<Sealer> Sealer::ofDepartment() {
    auto setup = Setup::load();
    if (!setup || !setup->key || !approvalHolds(*setup)) return std::nullopt;
    auto secret = keystore::find(places::keys(), *setup->key);
    if (!secret) return std::nullopt;
    const Withdrawals withdrawals = Withdrawals::learn(setup->authority, setup->share);
    if (withdrawals.withdrawn(*setup->key) || withdrawals.trouble() != Withdrawals::Trouble::none) return std::nullopt;
    return Sealer{setup->company, setup->department, *setup->key, *secret, *setup->certificate, false};
}

bool approvalHolds(const Setup& setup) {
    const auto& certificate = setup.certificate;
    return certificate && setup.key && certificate->authority == setup.authority && certificate->key == *setup.key &&
           certificate->department == setup.department && certificate->holds();
}

std::vector<Authority> trusted() {
    std::vector<Authority> all;
    if (auto practice = Practice::load()) all.push_back({practice->company, practice->authority, ""});
    if (auto setup = Setup::load()) all.push_back({setup->company, setup->authority, setup->share});
    return all;
}

std::string doubt(Withdrawals::Trouble trouble) {
    switch (trouble) {
        case Withdrawals::Trouble::none:
            return "";
        case Withdrawals::Trouble::older:
            return "The company folder holds an older list of withdrawn approvals than this " + words::machine +
                   " read before, so someone may have tampered with it";
        case Withdrawals::Trouble::missing:
            return "The list of withdrawn approvals is missing from the company folder, where this " + words::machine +
                   " read one before, so someone may have tampered with it";
        case Withdrawals::Trouble::forged:
            return "The list of withdrawn approvals in the company folder was not made by the company, so someone may "
                   "have tampered with it";
        case Withdrawals::Trouble::unreadable:
            return "The list of withdrawn approvals in the company folder cannot be read, so someone may have "
                   "tampered with it";
        case Withdrawals::Trouble::unkept:
            return "This " + words::machine + "'s own record of withdrawn approvals cannot be read";
    }
    return "";
}
