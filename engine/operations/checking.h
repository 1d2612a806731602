#pragma once

#include "operations/identities.h"

#include <nlohmann/json.hpp>

#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

// Checking files: who sealed each one and whether it changed since.
namespace checking {

// Folders replaced by the files in them, at any depth, in name order, hidden ones left out;
// everything else as given. Refuses when nothing or far too much is left.
std::vector<std::string> expand(const std::vector<std::string>& given);

// The companies this Mac can confirm, with what it learns about their approvals while it checks.
class Trust final {
public:
    explicit Trust(std::vector<Authority> authorities);

    // The approval a seal carries, read and its signature verified once a check for each
    // distinct one: the seals of one department all carry the same.
    struct Approval {
        Certificate certificate;
        bool holds = false;  // signed by the authority it names
    };
    // Nothing when what the seal carries cannot be read as an approval.
    std::shared_ptr<const Approval> approval(const nlohmann::json& carried) const;

    // `doubted`: the company's withdrawals cannot be trusted now, so no approval of it is confirmed.
    enum class Verdict { trusted, unknown, unapproved, withdrawn, doubted };
    struct Judgement {
        Verdict verdict = Verdict::unknown;
        const Authority* by = nullptr;                // the company of ours that approved the key
        const Withdrawals* withdrawals = nullptr;     // what is known of that company's withdrawals
    };
    Judgement judge(const Approval& approval, const crypto::PublicKey& sealKey) const;

private:
    const Withdrawals& withdrawalsOf(const Authority& authority) const;

    std::vector<Authority> authorities_;
    // Keyed by every byte that is read and verified, the text and the signature, so that only
    // the very same approval is taken from here.
    mutable std::mutex approvalsMutex_;
    mutable std::map<std::pair<std::string, std::string>, std::shared_ptr<const Approval>> approvals_;
    // Learnt once a check, on the first seal of each company.
    mutable std::mutex withdrawalsMutex_;
    mutable std::map<crypto::PublicKey, Withdrawals> withdrawals_;
};

// The Answer record for one file.
nlohmann::json one(const std::string& path, const Trust& trust);
// The same for a file already open as `fd`, read through it alone.
nlohmann::json opened(const std::string& path, int fd, const Trust& trust);
// The Answer record of a file that could not be opened for the reason `error`.
nlohmann::json unopened(const std::string& path, int error);

// The summary sentence of the done line.
std::string summary(std::size_t verified, std::size_t all);

}  // namespace checking
