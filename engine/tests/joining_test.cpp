// Setting a Mac up with a department: the setup line's plan, joining, waiting for the approval,
// and the states that follow from what the company does.
#include "base/crypto.h"
#include "formats/certificate.h"
#include "harness.h"
#include "storage/keystore.h"
#include "storage/share.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <sys/stat.h>

namespace {

using nlohmann::json;
namespace fs = std::filesystem;

// The company's own authority, as its IT side keeps it.
crypto::KeyPair authorityOf(const Company& company) {
    // The public half comes from the share folder and the secret half from the company's own Mac,
    // looked up by that public key. Tests use the pair to sign certificates that truly come from
    // the company but say something wrong.
    const crypto::PublicKey authority = Share(company.share()).company().value().authority;
    return {authority, keystore::find(company.it().engineFolder() + "/companies", authority).value()};
}

// Reading a line only reports what it holds, so it works before joining and even while the share
// folder is away.
TEST(JoiningTest, ReadLineAnswersThePlanAndWhetherTheFolderCanBeReached) {
    Company company;
    Mac mac;
    const std::string line = company.setupLine("Marketing Department", {"--downloads"});
    // The spaces and the newline stand for what a paste brings along, and the answer must be the
    // same as for the bare line.
    const json plan = mac.window({"read-line", "--line", "  " + line + "\n"}).last();
    // The authority differs for each company, so it is copied from the answer to make the
    // comparison whole. Its length is checked on its own below.
    EXPECT_EQ(plan, json({{"share", company.share()},
                          {"department", "Marketing Department"},
                          {"authority", plan.value("authority", "")},
                          {"downloads", true},
                          {"autostart", false},
                          {"reachable", true}}));
    EXPECT_EQ(plan.value("authority", "").size(), 29u);

    // A folder that is away changes only what "reachable" says and is no error, unlike the cut
    // line further down.
    fs::rename(company.share(), company.share() + " away");
    EXPECT_EQ(mac.window({"read-line", "--line", line}).last()["reachable"], false);

    auto refused = mac.window({"read-line", "--line", line.substr(0, 30)});
    EXPECT_EQ(refused.last()["error"],
              "This setup line is not complete. Copy the whole line again, from its first letter to its last.");
}

// Follows one Mac from joining to ready and checks at each stage what it shows, what lies on disk
// and what the company can see.
TEST(JoiningTest, JoinWaitsWithTheKeyThenTheApprovalMakesItReady) {
    Company company;
    Mac mac;
    const std::string line = company.setupLine("Marketing and Sales", {"--autostart"});
    // Named as the line spells it, whatever the letters' case or the spaces around them.
    const json waiting = mac.window({"join", "--line", line, "--department", " marketing and SALES "}).last();
    EXPECT_EQ(waiting["mode"], "waiting");
    EXPECT_EQ(waiting["company"], "Example Company");
    EXPECT_EQ(waiting["department"], "Marketing and Sales");
    EXPECT_EQ(waiting["canSeal"], false);
    const std::string key = waiting.value("key", "");
    // A shown key has six groups of four characters with five spaces between them: 24 + 5 = 29.
    ASSERT_EQ(key.size(), 29u);

    // The request is in the share folder, the secret key only here and for the user alone.
    auto requests = company.it().admin({"requests", "--share", company.share()});
    EXPECT_NE(requests.out.find(key + "  Marketing and Sales"), std::string::npos) << requests.out;
    // Without this flag the loop would pass just as well if it met no secret file at all.
    bool secretFound = false;
    for (const auto& entry : fs::recursive_directory_iterator(mac.engineFolder())) {
        if (entry.path().extension() != ".secret") continue;
        secretFound = true;
        // The mask keeps the nine permission bits and the special ones, and the result must be
        // exactly 0600: the owner reads and writes, and nobody else does either.
        EXPECT_EQ(fs::status(entry).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);
    }
    EXPECT_TRUE(secretFound);
    for (const auto& entry : fs::recursive_directory_iterator(company.share())) {
        EXPECT_NE(entry.path().extension(), ".secret") << "no secret key in the company folder";
    }
    // Both folders in the home are there after joining, before any approval.
    EXPECT_TRUE(fs::is_directory(mac.home() + "/Tolvane Seal"));
    EXPECT_TRUE(fs::is_directory(mac.home() + "/Tolvane Check"));

    EXPECT_EQ(mac.state()["mode"], "waiting");
    auto approved = company.approve(key);
    ASSERT_EQ(approved.status, 0) << approved.err;
    // Nothing is sent to the Mac. Asking for its state is what makes it look in the share folder
    // and take the approval in.
    const json ready = mac.state();
    EXPECT_EQ(ready["mode"], "ready");
    EXPECT_EQ(ready["canSeal"], true);
    EXPECT_EQ(ready["canCheck"], true);
    EXPECT_EQ(ready["department"], "Marketing and Sales");
    // The key is shown for the IT side to approve, so a ready Mac no longer gives it.
    EXPECT_FALSE(ready.contains("key"));
    EXPECT_EQ(company.approve(key).err, "corvellseal: That key is approved already.\n");
}

// The same seal command is run before and after the approval, so the approval alone accounts for
// the different answer.
TEST(JoiningTest, AnApprovalThatCameSinceTheLastLookAllowsSealingAtOnce) {
    Company company;
    Mac mac;
    const std::string line = company.setupLine("Marketing");
    const std::string key = mac.window({"join", "--line", line, "--department", "Marketing"}).last().value("key", "");
    const std::string file = mac.write("x.txt", "x");
    EXPECT_EQ(mac.window({"seal", "--made-for", "A", "--made-by", "B", "--", file}).last()["error"],
              "This computer cannot seal until your IT department approves it.");
    ASSERT_EQ(company.approve(key).status, 0);
    // No state was asked for in between: the seal takes the approval in by itself.
    EXPECT_EQ(mac.window({"seal", "--made-for", "A", "--made-by", "B", "--", file}).last()["ok"], true);
}

// Collects what joining, the state and sealing print, then searches it for the secret that is
// stored on disk.
TEST(JoiningTest, NothingPrintedEverHoldsASecretKey) {
    Company company;
    Mac mac;
    std::string everything;
    const std::string line = company.setupLine("Marketing");
    everything += mac.window({"join", "--line", line, "--department", "Marketing"}).out;
    company.approve(mac.state().value("key", ""));
    everything += mac.window({"state"}).out;
    everything += mac.seal({mac.write("a.txt", "a")}).dump();
    for (const auto& entry : fs::recursive_directory_iterator(mac.engineFolder())) {
        if (entry.path().extension() != ".secret") continue;
        const std::string secret = mac.read(entry.path().string());
        ASSERT_EQ(secret.size(), 64u);
        // Looking for the first 32 of the 64 characters also catches a secret that was printed
        // only in part.
        EXPECT_EQ(everything.find(secret.substr(0, 32)), std::string::npos);
    }
}

// A withdrawal takes away sealing but not checking, and the Mac learns of it the next time it is
// asked for its state.
TEST(JoiningTest, TheCompanysActionsDecideTheMode) {
    Company company;
    Mac mac;
    company.join(mac);
    // Only one Mac has joined, so the loop finds a single approval, whose file name without its
    // extension is the key to withdraw.
    const std::string key = [&] {
        std::string found;
        for (const auto& entry : fs::directory_iterator(company.share() + "/Tolvane/approvals")) found = entry.path().stem();
        return found;
    }();
    auto withdrawn = company.withdraw(key);
    ASSERT_EQ(withdrawn.status, 0) << withdrawn.err;
    const json desk = mac.state();
    EXPECT_EQ(desk["mode"], "check");
    EXPECT_EQ(desk["canSeal"], false);
    EXPECT_EQ(desk["canCheck"], true);
    EXPECT_EQ(desk["sealNote"], "Your company has withdrawn this computer's approval to seal. It still checks files.");
    auto refused = mac.window({"seal", "--made-for", "A", "--made-by", "B", "--", mac.write("x", "x")});
    // A refused seal gives the same words as the state, so a change to one text has to reach the
    // other.
    EXPECT_EQ(refused.last()["error"], desk["sealNote"]);
}

// A check-only line skips the whole approval: no key is shown, no request reaches the company, and
// the Mac can check straight away.
TEST(JoiningTest, ACheckOnlyLineSetsUpAMacThatChecksWithoutAKey) {
    Company company;
    Mac mac;
    const json desk =
        mac.window({"join", "--line", company.setupLine("Reception", {"--check-only"}), "--department", "Reception"})
            .last();
    EXPECT_EQ(desk["mode"], "check");
    EXPECT_EQ(desk["canSeal"], false);
    EXPECT_EQ(desk["canCheck"], true);
    EXPECT_FALSE(desk.contains("key"));
    EXPECT_EQ(desk["sealNote"], "Your IT department set this computer up to check files only, so it does not seal.");
    EXPECT_EQ(company.it().admin({"requests", "--share", company.share()}).out, "No computer is waiting to join.\n");

    // Another Mac of the company seals the file and only its bytes are carried over, so the
    // verdict does not depend on where the copy was made.
    Mac sealer;
    company.join(sealer);
    const std::string out = sealer.sealOne(sealer.write("n.txt", "note")).value("out", "");
    EXPECT_EQ(mac.checkOne(mac.write("n.sealed.txt", sealer.read(out)))["status"], "VERIFIED");
}

// Goes through three ways to lose or lack the right to seal, each of which has its own note: an
// approval by the wrong signer, one for the wrong computer, and a key that is gone.
TEST(JoiningTest, AForgedApprovalOrAMissingKeyIsSaidInANote) {
    crypto::start();
    Company company;
    Mac mac;
    mac.window({"join", "--line", company.setupLine("Marketing"), "--department", "Marketing"});
    // Someone who may write in the company folder places an approval signed by another authority.
    const Share share(company.share());
    // The code below takes requests()[0] as this Mac's request, which holds only while there is
    // exactly one.
    ASSERT_EQ(share.requests().size(), 1u);
    // The company, department and key are all right. Only the signing keys are fresh ones, so
    // nothing but the check of the signer can turn this certificate down.
    const Certificate forged =
        Certificate::issue("Example Company", "Marketing", crypto::makeKeys(), share.requests()[0].key);
    share.approve(forged);
    const json waiting = mac.state();
    EXPECT_EQ(waiting["mode"], "waiting");
    EXPECT_EQ(waiting["note"], "An approval in the company folder was not made by your company, so it was not used. "
                               "Tell your IT department.");
    // Or another computer's approval, which the company did make, under this computer's key.
    Mac other;
    company.join(other);
    for (const auto& entry : fs::directory_iterator(company.share() + "/Tolvane/approvals")) {
        // The forged approval lies under this Mac's key, so the other name in the folder is the
        // other Mac's genuine approval. It is copied over the forged one, where the signer is
        // right but the key inside is not.
        if (entry.path().stem() != crypto::compact(forged.key)) {
            fs::copy_file(entry.path(), company.share() + "/Tolvane/approvals/" + crypto::compact(forged.key) + ".json",
                          fs::copy_options::overwrite_existing);
        }
    }
    const json misplaced = mac.state();
    EXPECT_EQ(misplaced["mode"], "waiting");
    EXPECT_EQ(misplaced["note"], "The approval in the company folder under this computer's key is for another "
                                 "computer, so it was not used. Tell your IT department.");

    // Both the old request and the planted approval are cleared, so that the Mac can join again
    // and be approved in the normal way.
    share.forget(share.requests()[0].key);
    fs::remove(company.share() + "/Tolvane/approvals/" + crypto::compact(forged.key) + ".json");
    mac.window({"join", "--line", company.setupLine("Marketing"), "--department", "Marketing"});
    // The key is read again from the state, not assumed to be the one from the first join.
    company.approve(mac.state().value("key", ""));
    ASSERT_EQ(mac.state()["mode"], "ready");
    // The approval stays valid here and only the key files go, so the Mac falls back to checking
    // and does not start over as new.
    for (const auto& entry : fs::directory_iterator(mac.engineFolder() + "/keys")) fs::remove(entry.path());
    const json missing = mac.state();
    EXPECT_EQ(missing["mode"], "check");
    EXPECT_EQ(missing["note"], "This computer's department key is missing, so it cannot seal. It still checks files. "
                               "Ask your IT department to set it up again.");
}

// The department is compared at each step: when the line is made, when the Mac joins, when the
// admin approves and when the Mac takes the approval in.
TEST(JoiningTest, TheDepartmentApprovedIsTheOneTheSetupLineNamed) {
    crypto::start();
    Company company;
    Mac mac;
    const std::string line = company.setupLine(" Reception ");
    EXPECT_EQ(mac.window({"read-line", "--line", line}).last()["department"], "Reception");
    // A name of nothing but blanks is trimmed to nothing and counts as not given.
    EXPECT_EQ(company.it().admin({"setup-line", "--share", company.share(), "--department", " \t"}).err,
              "corvellseal: Name the department with --department.\n");
    EXPECT_EQ(mac.window({"join", "--line", line, "--department", "Finance"}).last()["error"],
              "This setup line is for \u201cReception\u201d, not \u201cFinance\u201d. Name that department, or ask "
              "your IT department for a line for yours.");
    // The refused join has left nothing behind, so the Mac can still join with the right name.
    EXPECT_EQ(mac.state()["mode"], "new");

    const std::string key = mac.window({"join", "--line", line, "--department", "Reception"}).last().value("key", "");
    const auto listed = company.it().admin({"requests", "--share", company.share()});
    EXPECT_NE(listed.out.find(key + "  Reception  "), std::string::npos) << listed.out;
    // Here --department is the admin's cross-check against what the request says. A mismatch
    // approves nothing, and the Mac goes on waiting.
    const auto wrong = company.it().admin({"approve", "--share", company.share(), "--key", key, "--department", "Finance"});
    EXPECT_EQ(wrong.status, 1);
    EXPECT_EQ(wrong.err, "corvellseal: That computer asks to join Reception, not Finance, so it was not approved.\n");
    EXPECT_EQ(mac.state()["mode"], "waiting");

    // An approval for another department, even one the company signed, is not taken.
    const Share share(company.share());
    // Signed with the company's real authority and for the right key, so the department is the one
    // thing left that can be found wrong.
    const Certificate elsewhere = Certificate::issue("Example Company", "Finance", authorityOf(company),
                                                     share.requests()[0].key);
    share.approve(elsewhere);
    const json waiting = mac.state();
    EXPECT_EQ(waiting["mode"], "waiting");
    EXPECT_EQ(waiting["note"], "The approval in the company folder is for another department than the one your setup "
                               "line named, so it was not used. Tell your IT department.");
    // This has to go before the approval below, since approving refuses a key that already has an
    // approval in the folder.
    fs::remove(company.share() + "/Tolvane/approvals/" + crypto::compact(elsewhere.key) + ".json");

    const auto approved = company.it().admin({"approve", "--share", company.share(), "--key", key, "--department",
                                              "Reception"});
    // rfind with position 0 only matches at the very start, so this tests a prefix and leaves open
    // what follows the bracket.
    EXPECT_EQ(approved.out.rfind("Approved " + key + " for Reception (", 0), 0u) << approved.out << approved.err;
    EXPECT_EQ(mac.state()["department"], "Reception");
}

// The approval kept in the state file is not taken on trust once stored. It is tested again when
// the state is read, and sealing stops if it fails.
TEST(JoiningTest, AKeptApprovalThatNoLongerHoldsLeavesTheMacCheckingOnly) {
    Company company;
    Mac mac;
    company.join(mac, "Reception");
    const std::string state = mac.engineFolder() + "/state.json";
    const std::string kept = mac.read(state);
    const struct {
        const char* name;
        std::function<void(json&)> change;
    } cases[] = {
        {"its signature altered", [](json& s) { s["certificate"]["signature"] = std::string(86, 'A') + "=="; }},
        {"another department named", [](json& s) { s["department"] = "Finance"; }},
    };
    for (const auto& c : cases) {
        // Each case starts from the untouched text, so the changes do not add up.
        json changed = json::parse(kept);
        c.change(changed);
        // The path is relative to the scratch folder and names the same file that was read above
        // through engineFolder().
        mac.write("data/tolvane/engine/state.json", changed.dump());
        const json desk = mac.state();
        EXPECT_EQ(desk["mode"], "check") << c.name << desk.dump();
        EXPECT_EQ(desk["canSeal"], false) << c.name;
        EXPECT_EQ(desk["note"], "This computer's approval to seal no longer holds, so it cannot seal. It still checks "
                                "files. Ask your IT department to set it up again.")
            << c.name;
        EXPECT_EQ(mac.window({"seal", "--made-for", "A", "--made-by", "B", "--", mac.write("x", "x")}).last()["error"],
                  desk["note"])
            << c.name;
    }
}

// Losing the folder after joining is a passing state with a note, while joining without the folder
// is refused outright.
TEST(JoiningTest, AnUnreachableFolderKeepsTheMacWaitingWithANote) {
    Company company;
    Mac mac;
    const std::string line = company.setupLine("Marketing");
    mac.window({"join", "--line", line, "--department", "Marketing"});
    // Renaming stands in for a share that got disconnected: the path in the setup line no longer
    // leads anywhere.
    fs::rename(company.share(), company.share() + " unplugged");
    const json desk = mac.state();
    EXPECT_EQ(desk["mode"], "waiting");
    EXPECT_EQ(desk["note"], "The company folder cannot be reached right now, so the approval cannot arrive. It "
                            "arrives by itself once the folder can be reached again.");
    Mac other;
    EXPECT_EQ(other.window({"join", "--line", line, "--department", "Marketing"}).last()["error"],
              "The company folder " + company.share() + " cannot be reached right now. Connect to it, then try again.");
    // The failed join saved nothing, so this Mac can try again later with the same line.
    EXPECT_EQ(other.state()["mode"], "new");
}

}  // namespace
