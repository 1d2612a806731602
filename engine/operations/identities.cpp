#include "operations/identities.h"

#include "base/files.h"
#include "operations/practice.h"
#include "storage/keystore.h"
#include "storage/places.h"
#include "storage/setup.h"
#include "storage/share.h"

std::optional<Sealer> Sealer::find() {
    if (auto practice = Practice::load()) {
        auto secret = keystore::find(files::join(places::practice(), "keys"), practice->key);
        if (!secret || !practice->certificate) return std::nullopt;
        return Sealer{practice->company, practice->department, practice->key, *secret, *practice->certificate, true};
    }
    auto setup = Setup::load();
    if (!setup || !setup->key || !setup->certificate) return std::nullopt;
    auto secret = keystore::find(places::keys(), *setup->key);
    if (!secret) return std::nullopt;
    if (Share(setup->share).withdrawn(*setup->key, setup->authority)) return std::nullopt;
    return Sealer{setup->company, setup->department, *setup->key, *secret, *setup->certificate, false};
}

std::vector<Authority> trusted() {
    std::vector<Authority> all;
    if (auto practice = Practice::load()) all.push_back({practice->company, practice->authority, ""});
    if (auto setup = Setup::load()) all.push_back({setup->company, setup->authority, setup->share});
    return all;
}
