#pragma once

#include "base/crypto.h"
#include "formats/certificate.h"
#include "formats/signedtext.h"
#include "formats/withdrawallist.h"

#include <optional>
#include <string>
#include <vector>

// The company's folder that its IT side and its computers share: who the company is, the
// computers waiting to join, the approvals given and the ones withdrawn. Everything in it is
// signed, so a computer trusts nothing in it for being there.
class Share final {
public:
    explicit Share(std::string folder);

    struct Company {
        std::string name;
        crypto::PublicKey authority{};
    };

    // The company in the folder, or nothing when the folder cannot be reached or holds none.
    std::optional<Company> company() const;
    bool reachable() const { return company().has_value(); }
    void create(const Company& company) const;

    struct Request {
        std::string department;
        std::string computer;
        std::string user;
        std::string time;
        crypto::PublicKey key{};
    };
    void leave(const Signed& request, const crypto::PublicKey& key) const;
    // The requests whose signature holds, oldest first.
    std::vector<Request> requests() const;
    void forget(const crypto::PublicKey& key) const;

    void approve(const Certificate& certificate) const;
    std::optional<nlohmann::json> approvalFor(const crypto::PublicKey& key) const;
    // The approval of the key whose fingerprint, in compact form, is `print`.
    std::optional<nlohmann::json> approvalFor(const std::string& print) const;

    // Some file, of any kind, stands where the approval of `print` would be.
    bool approvalPlaced(const std::string& print) const;

    // The company's list of withdrawn approvals, as the folder holds it.
    struct Listing {
        enum class State { unreachable, missing, unreadable, found };
        State state = State::unreachable;
        nlohmann::json value;
    };
    Listing withdrawals() const;
    void publish(const WithdrawalList& list) const;
    // The keys withdrawn in files of their own, as engines wrote them before the list, whose
    // withdrawal `authority` signed.
    std::vector<crypto::PublicKey> withdrawnOneByOne(const crypto::PublicKey& authority) const;

    const std::string& folder() const { return folder_; }

private:
    std::string place(const char* kind) const;
    // The folder for `kind`, made when missing; refuses when a link stands in its way.
    std::string madePlace(const char* kind) const;
    std::string fileFor(const char* kind, const crypto::PublicKey& key) const;
    // A JSON file at `relative` below the folder, read as anyone may have placed it.
    std::optional<nlohmann::json> readJson(const std::string& relative) const;

    std::string folder_;
};
