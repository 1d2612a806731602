// Withdrawals fail closed: a withdrawal a computer has seen holds for ever, whatever the company
// folder shows later, and a folder that shows less than a computer has read is tampering: its
// company's seals are not confirmed and its computers do not seal.
#include "harness.h"

#include "base/files.h"
#include "formats/certificate.h"
#include "storage/keystore.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <future>
#include <fstream>
#include <functional>
#include <sys/stat.h>
#include <thread>

namespace {

using nlohmann::json;
namespace fs = std::filesystem;

// Turns a key as shown in spaced groups into the form used in file names: "AAAA BBBB" becomes
// "AAAABBBB". Only the space character is dropped.
std::string compact(const std::string& readable) {
    std::string key;
    for (char c : readable) {
        if (c != ' ') key += c;
    }
    return key;
}

// Gives the value beside the first row whose label matches. A missing "facts" array or label gives
// "", so callers compare with "" to say that a fact is absent.
std::string fact(const json& answer, const std::string& label) {
    for (const auto& row : answer.value("facts", json::array())) {
        if (row.size() == 2 && row[0] == label) return row[1];
    }
    return "";
}

// Removes what stands at the path first, so the bytes go into a new plain file and not through a
// link or into a pipe. A path that does not exist is fine. The temporary stream closes at the end
// of the statement, so an engine started next sees all the bytes.
void put(const std::string& path, const std::string& bytes) {
    fs::remove(path);
    std::ofstream(path, std::ios::binary) << bytes;
}

// A company with two computers: one that seals, and a colleague's that checks what it sealed.
struct Scene {
    Company company;
    Mac sealer, checker;
    std::string sealerKey;
    std::string copy;

    // The sealer must be approved before it seals, and the checker must have joined the same
    // company to confirm the seal. The sealed text is then written afresh among the checker's
    // files, and `copy` is that path.
    Scene() {
        sealerKey = joined(sealer, "Marketing");
        joined(checker, "Sales");
        const std::string out = sealer.sealOne(sealer.write("memo.txt", "Memo.\n")).value("out", "");
        copy = checker.write("memo.sealed.txt", sealer.read(out));
    }

    // Joins `mac` and approves it; gives its key.
    std::string joined(const Mac& mac, const std::string& department) const {
        // The last line of the join window carries the key that the company has to approve.
        const json desk =
            mac.window({"join", "--line", company.setupLine(department), "--department", department}).last();
        const std::string key = compact(desk.value("key", ""));
        // EXPECT and not ASSERT, as a fatal assertion cannot stand in a function that returns a
        // value. A failed join is recorded and the caller runs on.
        EXPECT_EQ(company.approve(key).status, 0);
        EXPECT_EQ(mac.state()["mode"], "ready");
        return key;
    }

    // The one list for the whole company. `oneByOne` is a folder beside it with one file per
    // withdrawn key; a withdrawal in either place counts.
    std::string list() const { return company.share() + "/Tolvane/withdrawals.json"; }
    std::string oneByOne() const { return company.share() + "/Tolvane/withdrawn"; }
    // What a computer learnt of the company's withdrawals.
    static std::string record(const Mac& mac) { return mac.engineFolder() + "/withdrawals"; }

    // A seal by the sealer: its error, or "" when it sealed.
    std::string sealRefusal() const {
        // Really tries to seal, so it tests the engine's refusal and not just the state it
        // reports.
        return sealer.window({"seal", "--made-for", "A", "--made-by", "B", "--", sealer.write("b.txt", "b")})
            .last()
            .value("error", "");
    }
};

const std::string withdrawnReason =
    "Example Company has withdrawn the approval of the department key that sealed it, so nothing confirms who "
    "sealed it.";
const std::string withdrawnNote = "Your company has withdrawn this computer's approval to seal. It still checks files.";

TEST(WithdrawalsTest, AWithdrawalSeenOnceHoldsWhateverTheFolderShowsLater) {
    Scene scene;
    ASSERT_EQ(scene.checker.checkOne(scene.copy)["status"], "VERIFIED");
    // Taken before the withdrawal, so this list is genuine but does not name the sealer's key.
    const std::string before = scene.checker.read(scene.list());
    ASSERT_EQ(scene.company.withdraw(scene.sealerKey).status, 0);
    ASSERT_EQ(scene.checker.checkOne(scene.copy)["reason"], withdrawnReason);
    // Both computers have to meet the withdrawal before the folder changes: the check above does
    // it for the checker, this call for the sealer.
    ASSERT_EQ(scene.sealer.state()["sealNote"], withdrawnNote);

    // The changes add up on one scene and their order matters. The old list is put back where the
    // deletion left nothing, and the share is moved away last, as the paths of the other two lie
    // inside it.
    const std::vector<std::pair<std::string, std::function<void()>>> later = {
        {"the withdrawals are deleted",
         [&] {
             fs::remove(scene.list());
             fs::remove_all(scene.oneByOne());
         }},
        {"the list from before is put back", [&] { put(scene.list(), before); }},
        {"the folder cannot be reached", [&] { fs::rename(scene.company.share(), scene.company.share() + ".away"); }},
    };
    for (const auto& [what, change] : later) {
        change();
        // A missing or older list is also tampering, but the answer must still give the withdrawal
        // as the reason: what is known of this key comes before doubt about the list.
        const json answer = scene.checker.checkOne(scene.copy);
        EXPECT_EQ(answer["status"], "UNCONFIRMED") << what;
        EXPECT_EQ(answer["reason"], withdrawnReason) << what;
        EXPECT_EQ(scene.sealer.state()["sealNote"], withdrawnNote) << what;
        EXPECT_EQ(scene.sealRefusal(), withdrawnNote) << what;
    }
}

// A company folder that shows less than its computers have read, in one way each.
struct Tampering {
    // Serves as the suffix of the test's name, so letters and digits only. The test also compares
    // it to pick out the damaged record.
    std::string name;
    std::string doubt;  // the start of every sentence that follows from it
    // Runs once both computers have read the list. It returns nothing, so ASSERT can be used
    // inside.
    std::function<void(Scene&)> tamper;
};

// GoogleTest finds this by argument lookup and prints the name in place of the raw bytes of the
// struct.
void PrintTo(const Tampering& tampering, std::ostream* out) { *out << tampering.name; }

// Has to stay above the strings and the table built from it: globals in one source file are
// initialised in the order they are written.
const std::string tampered = ", so someone may have tampered with it";

const std::string deleted =
    "The list of withdrawn approvals is missing from the company folder, where this computer read one before" + tampered;
const std::string unreadable = "The list of withdrawn approvals in the company folder cannot be read" + tampered;

const std::vector<Tampering> tamperings = {
    {"Deleted", deleted, [](Scene& scene) { fs::remove(scene.list()); }},
    {"Older",
     "The company folder holds an older list of withdrawn approvals than this computer read before" + tampered,
     [](Scene& scene) {
         // Kept so that a list the company really signed can come back. Its signature holds, so
         // only comparison with what each computer has read can expose it.
         const std::string first = scene.checker.read(scene.list());
         // A third computer's approval is withdrawn, and both computers read the newer list.
         Mac third;
         const std::string key = scene.joined(third, "Sales");
         ASSERT_EQ(scene.company.withdraw(key).status, 0);
         // The withdrawn key is the third computer's, so this seal stays good and the sealer stays
         // ready. The two calls are here to make both computers read the newer list.
         ASSERT_EQ(scene.checker.checkOne(scene.copy)["status"], "VERIFIED");
         ASSERT_EQ(scene.sealer.state()["mode"], "ready");
         put(scene.list(), first);
     }},
    {"AnotherCompanys",
     "The list of withdrawn approvals in the company folder was not made by the company" + tampered,
     [](Scene& scene) {
         // A complete list from a second company, so what is wrong with it is who made it and not
         // its form.
         Company other;
         put(scene.list(), other.it().read(other.share() + "/Tolvane/withdrawals.json"));
     }},
    {"Junk", "The list of withdrawn approvals in the company folder was not made by the company" + tampered,
     [](Scene& scene) { put(scene.list(), "{\"text\": \"{}\", \"signature\": \"\"}"); }},
    {"Fifo", unreadable,
     [](Scene& scene) {
         // The name must be free, or mkfifo fails. Nothing ever writes to this pipe, so a plain
         // blocking open for reading would hang; the engine has to answer all the same.
         fs::remove(scene.list());
         ASSERT_EQ(::mkfifo(scene.list().c_str(), 0644), 0);
     }},
    {"CutShort", unreadable,
     [](Scene& scene) { put(scene.list(), scene.checker.read(scene.list()).substr(0, 100)); }},
    // The company's folder itself, taken out of the share or replaced, as if the share were away.
    {"CompanysFolderMovedAside", deleted,
     [](Scene& scene) { fs::rename(scene.company.share() + "/Tolvane", scene.company.share() + "/Old"); }},
    {"CompanysFolderALinkToAnOlderCopy", unreadable,
     [](Scene& scene) {
         const std::string folder = scene.company.share() + "/Tolvane";
         fs::copy(folder, scene.company.share() + "/.copy", fs::copy_options::recursive);
         fs::rename(folder, scene.company.share() + "/Old");
         // The relative target is resolved from the folder that holds the link, so it leads to the
         // full copy in the share. The list could be read through it, yet the expected answer is
         // that it cannot be.
         fs::create_directory_symlink(".copy", folder);
     }},
    {"CompanysFolderAFile", unreadable,
     [](Scene& scene) {
         fs::rename(scene.company.share() + "/Tolvane", scene.company.share() + "/Old");
         put(scene.company.share() + "/Tolvane", "{}");
     }},
    {"ThisComputersRecordDamaged", "This computer's own record of withdrawn approvals cannot be read",
     [](Scene& scene) {
         // Both records are damaged, as the test asks the checker about a seal and the sealer
         // about sealing. The text lacks its closing brace, so it does not parse. A record that is
         // absent is another matter: it counts as never having read a list.
         for (const Mac* mac : {&scene.sealer, &scene.checker}) {
             for (const auto& entry : fs::directory_iterator(Scene::record(*mac))) put(entry.path(), "{\"v\": 1");
         }
     }},
};

class TamperingTest : public ::testing::TestWithParam<Tampering> {};

TEST_P(TamperingTest, LeavesTheCompanysSealsUnconfirmedAndItsComputersNotSealing) {
    Scene scene;
    // These two calls also make sure that each computer has read the untouched list, without which
    // a folder could not show less than before.
    ASSERT_EQ(scene.checker.checkOne(scene.copy)["status"], "VERIFIED");
    ASSERT_EQ(scene.sealer.state()["mode"], "ready");
    GetParam().tamper(scene);
    // An ASSERT that fails inside `tamper` leaves only that function, so the test has to stop here
    // itself.
    ASSERT_FALSE(HasFailure());

    Mac::Options patient;
    patient.killAfter = std::chrono::seconds(60);
    const auto check = scene.checker.window({"check", "--", scene.copy}, patient);
    // The file's answer is the middle of the three lines, and this guards the indexing below.
    ASSERT_EQ(check.lines.size(), 3u) << check.out;
    // The other doubts already contain ", so" from `tampered` and go on with ", and". The damaged
    // record's sentence has none and goes on with ", so".
    const bool unkept = GetParam().name == "ThisComputersRecordDamaged";
    EXPECT_EQ(check.lines[1]["status"], "UNCONFIRMED");
    EXPECT_EQ(check.lines[1]["label"], "Not confirmed");
    EXPECT_EQ(check.lines[1]["reason"],
              GetParam().doubt + (unkept ? ", so" : ", and") + " nothing confirms who sealed this file.");
    const std::string note = GetParam().doubt + (unkept ? ", so" : ", and") + " this computer does not seal until your IT department looks into it. It still checks files.";
    const json desk = scene.sealer.state();
    EXPECT_EQ(desk["mode"], "check");
    EXPECT_EQ(desk["canSeal"], false);
    EXPECT_EQ(desk["sealNote"], note);
    EXPECT_EQ(scene.sealRefusal(), note);
}

// Names each case after its tampering, as in Ways/TamperingTest.<test>/Fifo, so one can be run
// alone.
INSTANTIATE_TEST_SUITE_P(Ways, TamperingTest, ::testing::ValuesIn(tamperings),
                         [](const auto& info) { return info.param.name; });

// Whether some process waits for the lock on the folder `path`, as /proc/locks lists it.
bool waitedFor(const std::string& path) {
    struct stat seen {};
    // A path that cannot be read has no waiter, and the caller's loop just asks again.
    if (::stat(path.c_str(), &seen) != 0) return false;
    std::ifstream locks("/proc/locks");
    // The inode ends the device field in a line of /proc/locks. With the colon and the space
    // around it, 123 matches neither 5123 nor 1234.
    const std::string inode = ":" + std::to_string(seen.st_ino) + " ";
    for (std::string line; std::getline(locks, line);) {
        // The arrow marks a process that is blocked; the holder's own line has none, so the test's
        // lock is not taken for a waiter.
        if (line.find("-> FLOCK") != std::string::npos && line.find(inode) != std::string::npos) return true;
    }
    return false;
}

TEST(WithdrawalsTest, ANewerListReadByAnotherEngineWhileThisOneWaitedIsNotTakenForTampering) {
    Scene scene;
    ASSERT_EQ(scene.checker.checkOne(scene.copy)["status"], "VERIFIED");
    const std::string record = Scene::record(scene.checker);
    // Optional, so that the lock can be let go in mid-test by `reset`.
    std::optional<files::FolderLock> held(record);
    // This check reads the folder's list, then waits for the record the test holds.
    auto check = std::async(std::launch::async, [&] { return scene.checker.checkOne(scene.copy); });
    // Polling shows that the check really has come to the lock, which a fixed sleep could not. The
    // minute keeps a check that never gets there from looping for ever.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(1);
    while (!waitedFor(record) && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ASSERT_TRUE(waitedFor(record)) << "the check never came to wait for the record";

    // Meanwhile a third computer's approval is withdrawn, and another engine of this computer
    // reads the newer list and keeps its counter.
    Mac third;
    ASSERT_EQ(scene.company.withdraw(scene.joined(third, "Sales")).status, 0);
    // Parsed twice: the outer object holds the list as a string in "text", and that string is JSON
    // itself.
    const json list = json::parse(json::parse(scene.checker.read(scene.list()))["text"].get<std::string>());
    for (const auto& entry : fs::directory_iterator(record)) {
        // Changes only the counter and the keys and keeps the record's other fields. The counter
        // is now ahead of the list that the waiting check has in hand, which looks just like the
        // "Older" tampering unless the check allows for the wait.
        json kept = json::parse(scene.checker.read(entry.path()));
        kept["counter"] = list["counter"];
        kept["keys"] = list["keys"];
        put(entry.path(), kept.dump());
    }
    // Must come before `get`, or the check would wait for the lock and the test for the check.
    held.reset();
    const json answer = check.get();
    EXPECT_EQ(answer["status"], "VERIFIED") << answer.dump();
}

TEST(WithdrawalsTest, WhenTheFolderCannotBeReachedACheckSaysWhenTheWithdrawalsWereLastRead) {
    Scene scene;
    ASSERT_EQ(scene.checker.checkOne(scene.copy)["status"], "VERIFIED");
    EXPECT_EQ(fact(scene.checker.checkOne(scene.copy), "Withdrawals last read"), "") << "said only when it matters";
    fs::rename(scene.company.share(), scene.company.share() + ".away");

    const json answer = scene.checker.checkOne(scene.copy);
    EXPECT_EQ(answer["status"], "VERIFIED");
    const std::string read = fact(answer, "Withdrawals last read");
    const std::string unreachable = " (the company folder cannot be reached now)";
    // Guards the subtraction below, which would wrap round on a shorter text, and asks for
    // something in front of the suffix.
    ASSERT_GT(read.size(), unreachable.size());
    EXPECT_EQ(read.substr(read.size() - unreachable.size()), unreachable);
    EXPECT_NE(read.find(" at "), std::string::npos) << read;

    // Without its record the checker has no time to give, so the fact says "Never".
    fs::remove_all(Scene::record(scene.checker));
    EXPECT_EQ(fact(scene.checker.checkOne(scene.copy), "Withdrawals last read"), "Never" + unreachable);
    EXPECT_EQ(scene.sealer.state()["mode"], "ready") << "a computer works on while the folder is away";

    // A share that is not mounted leaves an empty folder in its place.
    fs::create_directory(scene.company.share());
    const json unmounted = scene.checker.checkOne(scene.copy);
    EXPECT_EQ(unmounted["status"], "VERIFIED") << unmounted.dump();
    EXPECT_EQ(fact(unmounted, "Withdrawals last read"), "Never" + unreachable);
    EXPECT_EQ(scene.sealer.state()["mode"], "ready");
}

TEST(WithdrawalsTest, TheITSideWithdrawsFromItsOwnRecordsWhateverTheFolderLost) {
    Scene scene;
    // Takes the approval and the company's description out of the share, so the name and
    // department in the output must come from the IT side's records.
    fs::remove_all(scene.company.share() + "/Tolvane/approvals");
    fs::remove(scene.company.share() + "/Tolvane/company.json");
    const auto withdrawn = scene.company.withdraw(scene.sealerKey);
    ASSERT_EQ(withdrawn.status, 0) << withdrawn.err;
    // `rfind` from position 0 can match only at the start, so this asks whether the output begins
    // with the words.
    EXPECT_EQ(withdrawn.out.rfind("Withdrew the approval of ", 0), 0u) << withdrawn.out;
    EXPECT_NE(withdrawn.out.find(" for Marketing."), std::string::npos) << withdrawn.out;
    EXPECT_EQ(scene.sealer.state()["sealNote"], withdrawnNote);
    EXPECT_EQ(scene.checker.checkOne(scene.copy)["reason"], withdrawnReason);

    const auto again = scene.company.withdraw(scene.sealerKey);
    EXPECT_EQ(again.status, 0) << "a list lost from the folder can be published again: " << again.err;
    const auto unknown = scene.company.withdraw("AAAA AAAA AAAA AAAA AAAA AAAA");
    EXPECT_EQ(unknown.status, 1);

    // Failing to publish gives status 1, but the message says that the withdrawal is kept, so
    // running the command again finishes it.
    fs::rename(scene.company.share(), scene.company.share() + ".away");
    const auto away = scene.company.withdraw(scene.sealerKey);
    EXPECT_EQ(away.status, 1);
    EXPECT_EQ(away.err, "corvellseal: The withdrawal is kept in the records of Example Company on this computer, but it "
                        "could not be published in " + scene.company.share() +
                            ". Run this again once that folder can be reached.\n");
}

TEST(WithdrawalsTest, AWithdrawnKeyIsNeverApprovedAgain) {
    Scene scene;
    Mac late;
    const json desk =
        late.window({"join", "--line", scene.company.setupLine("Sales"), "--department", "Sales"}).last();
    const std::string key = compact(desk.value("key", ""));
    const std::string request = scene.company.share() + "/Tolvane/requests/" + key + ".json";
    // Saved before the approval and put back after the withdrawal, so the second approval has a
    // request to work on and is refused for the withdrawn key alone.
    const std::string asked = late.read(request);
    ASSERT_EQ(scene.company.approve(key).status, 0);
    ASSERT_EQ(scene.company.withdraw(key).status, 0);
    put(request, asked);
    const auto approved = scene.company.approve(key);
    EXPECT_EQ(approved.status, 1);
    EXPECT_EQ(approved.err, "corvellseal: The approval of that key was withdrawn, and a withdrawn key is never "
                            "approved again. Have that computer join again, with a new key.\n");
}

TEST(WithdrawalsTest, AWithdrawalInAFileOfItsOwnAsEarlierEnginesWroteItCountsOnlyWhenTheCompanySignedIt) {
    Scene scene;
    const Mac& it = scene.company.it();
    const json company = json::parse(it.read(scene.company.share() + "/Tolvane/company.json"));
    // The company's public key, which finds the matching secret among the IT side's keys. With it
    // the test can sign as the company does.
    const auto authority = crypto::fixed<32>(crypto::fromBase64(company.value("authority", "")));
    ASSERT_TRUE(authority);
    const auto secret = keystore::find(it.engineFolder() + "/companies", *authority);
    ASSERT_TRUE(secret);
    const auto approval = Certificate::read(
        json::parse(it.read(scene.company.share() + "/Tolvane/approvals/" + scene.sealerKey + ".json")));
    ASSERT_TRUE(approval);
    // The content is the same on each call and only the signer differs, so the two outcomes below
    // rest on the signature alone.
    const auto withdrawal = [&](const crypto::SecretKey& by) {
        return Signed::make(contexts::withdrawal,
                            {{"v", 1}, {"key", crypto::base64(approval->key)}, {"time", "2025-03-14T10:05:00Z"}}, by)
            .toJson()
            .dump();
    };
    const std::string file = scene.oneByOne() + "/" + scene.sealerKey + ".json";
    fs::create_directories(scene.oneByOne());

    // A fresh key pair stands for a stranger. Such a file is passed over: it neither withdraws the
    // approval nor counts as tampering, so the sealer stays ready.
    put(file, withdrawal(crypto::makeKeys().secret));
    EXPECT_EQ(scene.checker.checkOne(scene.copy)["status"], "VERIFIED") << "signed by someone else";
    EXPECT_EQ(scene.sealer.state()["mode"], "ready");

    put(file, withdrawal(*secret));
    EXPECT_EQ(scene.checker.checkOne(scene.copy)["reason"], withdrawnReason);
    // Once the checker has read the company's own withdrawal, its record keeps it, just as for one
    // from the list.
    fs::remove(file);
    EXPECT_EQ(scene.checker.checkOne(scene.copy)["reason"], withdrawnReason) << "kept once seen";
}

}  // namespace
