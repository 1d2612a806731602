// The folder watcher as a signed-in user meets it: a real inotify, a session bus of the test's
// own with a stand-in notification service, and the watcher as its own process.
#include "desktop.h"
#include "harness.h"

#include "base/filelock.h"
#include "base/files.h"
#include "fronts/watch/telling.h"
#include "operations/sealing.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

// Takes in hidden files and links too, but does not go into folders below. Comparing the set with
// an exact list therefore also catches leftovers and copies that should not be there.
std::set<std::string> namesIn(const std::string& folder) {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) names.insert(entry.path().filename().string());
    return names;
}

std::size_t sealedCopiesIn(const std::string& folder) {
    std::size_t copies = 0;
    for (const std::string& name : namesIn(folder)) copies += name.find(".sealed") != std::string::npos;
    return copies;
}

}  // namespace

TEST(Watch, SealsWhatArrivesInTheSealFolderAndOpensTolvaneOnTheCopy) {
    Company company;
    Desktop desktop;
    desktop.join(company, {});
    // The service is on the bus before the watcher starts, so the first notice has somewhere to
    // go.
    NotificationServer server(desktop.bus().address());
    // Already sealed elsewhere, a link to a file outside the folder, and one it may not read.
    const std::string sealedElsewhere = desktop.mac().write("staging/letter.txt", "A letter\n");
    ASSERT_TRUE(desktop.mac().sealOne(sealedElsewhere).value("ok", false));
    const std::string outside = desktop.mac().write("outside/secret.txt", "Not for sealing\n");
    // The sealed letter is moved in before the watcher starts, so it is met when the folder is
    // first read and not as an arrival.
    fs::rename(desktop.mac().path("staging/letter.sealed.txt"), desktop.sealFolder() + "/letter.sealed.txt");
    fs::create_symlink(outside, desktop.sealFolder() + "/link.txt");

    WatchProcess watcher(desktop.mac());
    desktop.arrive(desktop.sealFolder(), "lease.txt", "The rent is 900 a month.\n");
    // The first notice has to be about lease.txt. The letter and the link were there before it, so
    // a notice about either would be likely to take its place.
    auto notices = server.waitFor(1);
    EXPECT_EQ(notices[0].app, "Tolvane");
    EXPECT_EQ(notices[0].title, "Sealed: lease.txt");
    EXPECT_EQ(notices[0].body, "Saved beside the original as lease.sealed.txt.");
    // Actions are a flat list of key and label in turn. The "default" key stands for a click on
    // the notice itself, "open" for its button, and both carry the same label.
    EXPECT_EQ(notices[0].actions,
              (std::vector<std::string>{"default", "Open in Tolvane", "open", "Open in Tolvane"}));

    const json answer = desktop.mac().checkOne(desktop.sealFolder() + "/lease.sealed.txt");
    EXPECT_EQ(answer.value("label", ""), "Verified") << answer.dump();
    // The answer is searched as compact JSON text. With no words given by anybody, the seal says
    // what the file is by its name without the ending: lease.txt becomes "lease".
    EXPECT_NE(answer.dump().find("[\"What it is\",\"lease\"]"), std::string::npos) << answer.dump();
    // The exact list shows that the sealed letter was not sealed a second time and that the link
    // got no copy.
    EXPECT_EQ(namesIn(desktop.sealFolder()),
              (std::set<std::string>{"lease.txt", "lease.sealed.txt", "letter.sealed.txt", "link.txt"}));
    // Nor was a copy saved beside the file that the link points to.
    EXPECT_EQ(namesIn(desktop.mac().path("outside")), std::set<std::string>{"secret.txt"});

    // Stands in for the user pressing the button. Opening happens in other processes, so the test
    // waits for its trace before it reads it.
    server.invoke(notices[0].id, "open");
    waitUntil([&] { return !desktop.opened().empty(); }, "Tolvane to be opened");
    EXPECT_EQ(desktop.opened(), desktop.sealFolder() + "/lease.sealed.txt\n");

    // A file it cannot read gets the sentence that says why.
    desktop.arrive(desktop.sealFolder(), "locked.txt", "Private\n", 0);
    // Waiting gives back all the notices so far, so the new one is at index 1.
    notices = server.waitFor(2);
    EXPECT_EQ(notices[1].title, "Not sealed: locked.txt");
    EXPECT_EQ(notices[1].body, "Tolvane may not read this file, so it was not sealed.");
    // The link is passed over in silence: it is not in the log even as a file that was not sealed.
    for (const json& line : desktop.log()) EXPECT_EQ(line.value("file", "").find("link.txt"), std::string::npos);
}

TEST(Watch, AFileStillBeingWrittenIsSealedOnceItIsWhole) {
    Company company;
    Desktop desktop;
    desktop.join(company, {});
    NotificationServer server(desktop.bus().address());
    // Half written, and still open, when the watcher starts and reads the folder.
    std::ofstream draft(desktop.sealFolder() + "/draft.txt");
    // The flush puts the first half on the disc. Without it the text could stay in the stream's
    // buffer and the watcher would meet an empty file.
    draft << "The first half," << std::flush;
    desktop.arrive(desktop.sealFolder(), "ready.txt", "Whole\n");
    WatchProcess watcher(desktop.mac());
    // ready.txt is told first although the draft was there before it, so an open file does not
    // hold up the others.
    auto notices = server.waitFor(1);
    EXPECT_EQ(notices[0].title, "Sealed: ready.txt");

    draft << " and the second.\n";
    // Closing the stream is the sign that the file is whole; nothing else happens to it between
    // the two notices.
    draft.close();
    notices = server.waitFor(2);
    ASSERT_EQ(notices.size(), 2u);
    EXPECT_EQ(notices[1].title, "Sealed: draft.txt");
    // Had the half-written file been sealed, its copy would have taken the first name and a
    // numbered one would stand beside it.
    EXPECT_EQ(namesIn(desktop.sealFolder()),
              (std::set<std::string>{"draft.txt", "draft.sealed.txt", "ready.txt", "ready.sealed.txt"}));
    const std::string copy = desktop.mac().read(desktop.sealFolder() + "/draft.sealed.txt");
    // Both halves come before the seal, so the copy was made from the finished file.
    EXPECT_EQ(copy.rfind("The first half, and the second.\n", 0), 0u);
    EXPECT_EQ(desktop.mac().checkOne(desktop.sealFolder() + "/draft.sealed.txt").value("label", ""), "Verified");
}

TEST(Watch, ChecksWhatArrivesInTheCheckFolderAndSealedFilesInDownloads) {
    Company company;
    Desktop desktop;
    desktop.join(company, {"--downloads"});
    // The download folder as the user's own settings name it.
    desktop.mac().write("home/.config/user-dirs.dirs", "XDG_DOWNLOAD_DIR=\"$HOME/Incoming\"\n");
    fs::create_directories(desktop.mac().home() + "/Incoming");
    NotificationServer server(desktop.bus().address());
    const std::string original = desktop.mac().write("staging/report.txt", "Sales rose by 4 per cent.\n");
    ASSERT_TRUE(desktop.mac().sealOne(original).value("ok", false));
    // The sealed bytes are kept in memory, so the same file can arrive in one folder as it was and
    // in another with a change. The staging folder is not one that is watched.
    const std::string sealed = desktop.mac().read(desktop.mac().path("staging/report.sealed.txt"));

    WatchProcess watcher(desktop.mac());
    desktop.arrive(desktop.checkFolder(), "report.sealed.txt", sealed);
    auto notices = server.waitFor(1);
    EXPECT_EQ(notices[0].title, "Verified: report.sealed.txt");
    EXPECT_EQ(notices[0].body, "It is exactly as Marketing at Example Company sealed it.");

    // In Downloads only files that carry a seal are checked.
    desktop.arrive(desktop.mac().home() + "/Incoming", "plain.txt", "No seal here.\n");
    std::string changed = sealed;
    // The first 4 is the one in "by 4 per cent", since the original's text comes before the seal.
    // It becomes a 9, the length stays the same and the seal itself is not touched.
    changed.replace(changed.find('4'), 1, "9");
    desktop.arrive(desktop.mac().home() + "/Incoming", "report.sealed.txt", changed);
    // plain.txt arrived before the changed report, so a notice about it would be expected here
    // instead.
    notices = server.waitFor(2);
    EXPECT_EQ(notices[1].title, "Changed: report.sealed.txt");
    EXPECT_NE(notices[1].body.find("so it is not what they sealed."), std::string::npos) << notices[1].body;
    const auto log = desktop.log();
    // Two entries for three arrivals: the file without a seal left no trace in the log either.
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(log[1].value("folder", ""), "downloads");
    EXPECT_EQ(log[1].value("label", ""), "Changed");
}

TEST(Watch, ABurstOfAThousandIsSealedInOrderAndToldOnce) {
    Company company;
    Desktop desktop;
    desktop.join(company, {});
    NotificationServer server(desktop.bus().address());
    WatchProcess watcher(desktop.mac());
    // Stopped while the files arrive, so that they come as one burst however busy the machine is.
    watcher.signal(SIGSTOP);
    for (int i = 0; i < 1000; ++i) desktop.arrive(desktop.sealFolder(), "paper " + std::to_string(i) + ".txt",
                                                  "Paper number " + std::to_string(i) + "\n");
    watcher.signal(SIGCONT);
    const auto notices = server.waitFor(1);
    // All the outcomes go into one notice, with the thousands grouped in the count.
    EXPECT_EQ(notices[0].title, "1,000 files sealed");
    EXPECT_EQ(notices[0].body, "Each sealed copy is saved beside its original.");
    // Exactly 1,000, so no file was missed and none was sealed twice.
    EXPECT_EQ(sealedCopiesIn(desktop.sealFolder()), 1000u);
    const auto log = desktop.log();
    ASSERT_EQ(log.size(), 400u);  // the log keeps the latest few hundred
    for (std::size_t i = 0; i < log.size(); ++i) {
        // Of 1,000 entries the last 400 remain, so index 0 is paper 600 and index 399 is paper
        // 999. This also proves that the files were sealed in the order they arrived.
        EXPECT_EQ(log[i].value("file", ""), desktop.sealFolder() + "/paper " + std::to_string(600 + i) + ".txt");
    }
    // The log no longer mentions the first 600, so each copy is looked for on the disc.
    for (int i = 0; i < 1000; ++i) {
        EXPECT_TRUE(fs::exists(desktop.sealFolder() + "/paper " + std::to_string(i) + ".sealed.txt")) << i;
    }
    // Asked again at the end, because a second notice could have come while the folder was being
    // read.
    EXPECT_EQ(server.notices().size(), 1u);
}

TEST(Watch, AKillDuringABurstAndARestartSealEveryFileOnce) {
    Company company;
    Desktop desktop;
    desktop.join(company, {});
    NotificationServer server(desktop.bus().address());
    {
        WatchProcess watcher(desktop.mac());
        watcher.signal(SIGSTOP);
        for (int i = 0; i < 1000; ++i) desktop.arrive(desktop.sealFolder(), "note " + std::to_string(i) + ".txt",
                                                      "Note " + std::to_string(i) + "\n");
        watcher.signal(SIGCONT);
        // Waits until the burst is well under way, so that the kill falls among the files and not
        // before the first or after the last.
        waitUntil([&] { return sealedCopiesIn(desktop.sealFolder()) >= 100; }, "a hundred sealed copies");
        // This signal cannot be caught, so the watcher has no chance to finish a file or write
        // down where it was.
        watcher.signal(SIGKILL);
        // The first watcher has to be gone before the next starts, since a second one beside it
        // would end at once.
        watcher.wait();
    }
    WatchProcess again(desktop.mac());
    // The new watcher gets no new arrivals, so it must find the unsealed files by reading the
    // folder.
    waitUntil([&] { return sealedCopiesIn(desktop.sealFolder()) >= 1000; }, "every file sealed");
    server.waitFor(1);
    std::set<std::string> expected;
    for (int i = 0; i < 1000; ++i) {
        expected.insert("note " + std::to_string(i) + ".txt");
        expected.insert("note " + std::to_string(i) + ".sealed.txt");
    }
    std::set<std::string> found;
    for (const std::string& name : namesIn(desktop.sealFolder())) {
        // Hidden names are left out, so the comparison is about the files a user sees and not
        // about what an interrupted write may leave.
        if (name[0] != '.') found.insert(name);
    }
    // The list has 2,000 names. A file sealed by both watchers would add a numbered copy, such as
    // "note 5.sealed 2.txt", and fail it.
    EXPECT_EQ(found, expected);
}

TEST(Watch, FilesWaitForTheApprovalAndAreSealedOnceItComes) {
    Company company;
    Desktop desktop;
    // The last argument leaves the computer waiting for approval; the key that comes back is what
    // the company approves further down.
    const std::string key = desktop.join(company, {}, false);
    NotificationServer server(desktop.bus().address());
    WatchProcess watcher(desktop.mac());
    desktop.arrive(desktop.sealFolder(), "plan.txt", "The plan\n");
    auto notices = server.waitFor(1);
    EXPECT_EQ(notices[0].title, "Not sealed: plan.txt");
    EXPECT_EQ(notices[0].body, "This computer cannot seal until your IT department approves it.");
    // From here on nothing new arrives, so the second notice can only come from the watcher going
    // back to plan.txt by itself.
    ASSERT_EQ(company.approve(key).status, 0);
    EXPECT_EQ(desktop.mac().state().value("mode", ""), "ready");
    notices = server.waitFor(2);
    EXPECT_EQ(notices[1].title, "Sealed: plan.txt");
}

TEST(Watch, WithoutANotificationServiceTheOutcomesAreKeptInTheLog) {
    Company company;
    Desktop desktop;
    desktop.join(company, {});
    // No service was put on the bus in this test, so the log is the only place where the outcome
    // can show.
    WatchProcess watcher(desktop.mac());
    desktop.arrive(desktop.sealFolder(), "memo.txt", "A memo\n");
    waitUntil([&] { return !desktop.log().empty(); }, "the log");
    const auto log = desktop.log();
    EXPECT_EQ(log[0].value("label", ""), "Sealed");
    EXPECT_EQ(log[0].value("file", ""), desktop.sealFolder() + "/memo.txt");
    EXPECT_TRUE(fs::exists(desktop.sealFolder() + "/memo.sealed.txt"));

    // One watcher a user: a second one ends at once.
    WatchProcess second(desktop.mac());
    // It ends with 0, because finding another watcher at work is no failure. The first one must
    // still be running here, as the next step needs it.
    EXPECT_EQ(second.wait(), 0);

    // Signing out of the last session removes the runtime folder, and the watcher goes with it.
    fs::remove_all(desktop.mac().root() + "/run/tolvane");
    EXPECT_EQ(watcher.wait(), 0);
}

TEST(Watch, TheStateStartsADetachedWatcherAndAWithdrawalEndsIt) {
    Company company;
    Desktop desktop;
    const std::string key = desktop.join(company, {"--autostart"});
    // The state came back (the engine's output ended) while the watcher it started runs on.
    EXPECT_EQ(desktop.mac().state().value("mode", ""), "ready");
    pid_t pid = 0;
    ASSERT_TRUE(waitUntil([&] {
        // Until the watcher holds its lock there is no holder and the number stays 0, so the wait
        // goes on. The number also stays at hand for the checks below.
        pid = FileLock::holder(desktop.lock()).value_or(0);
        return pid > 0;
    }, "a watcher"));
    // It has a session of its own, so the end of the session that asked for the state does not
    // take it along.
    EXPECT_NE(::getsid(pid), ::getsid(0));
    // Input, output and errors all lead nowhere. Had the watcher kept the engine's output open,
    // whoever reads that output would wait for its end as long as the watcher lives.
    for (int fd = 0; fd < 3; ++fd) {
        EXPECT_EQ(fs::read_symlink("/proc/" + std::to_string(pid) + "/fd/" + std::to_string(fd)), "/dev/null");
    }
    const std::string entry = desktop.mac().home() + "/.config/autostart/org.tolvane.Tolvane.Watch.desktop";
    ASSERT_TRUE(fs::exists(entry));
    // The program's path is in quotes, so a folder name with a space in it stays one word, and
    // "watch" follows as its argument.
    EXPECT_NE(desktop.mac().read(entry).find("Exec=\"" + desktop.mac().helpers() + "/corvellseal\" watch\n"),
              std::string::npos);
    // The entry is checked against the desktop rules only where the tool for it is installed.
    if (::access("/usr/bin/desktop-file-validate", X_OK) == 0) {
        EXPECT_EQ(std::system(("desktop-file-validate '" + entry + "'").c_str()), 0);
    }

    ASSERT_EQ(company.withdraw(key).status, 0);
    // This question is how the machine learns of the withdrawal, so it has to come before the wait
    // for the watcher's end.
    EXPECT_EQ(desktop.mac().state().value("mode", ""), "check");
    // Signal 0 delivers nothing and only asks whether the process exists; the call fails once it
    // is gone.
    waitUntil([&] { return ::kill(pid, 0) != 0; }, "the watcher to end");
    // The entry goes too, or the next sign-in would start a watcher again.
    EXPECT_FALSE(fs::exists(entry));
}

TEST(Watch, BurstsAreToldAsOneSummary) {
    // Makes an outcome without any file behind it, as the summaries are worked out from these
    // values alone. The file and what is opened for it are the same path here.
    const auto outcome = [](Place place, const std::string& name, bool good, const std::string& label,
                            const std::string& reason) {
        Outcome made;
        made.place = place;
        made.file = made.open = "/home/a/" + name;
        made.name = name;
        made.good = good;
        made.label = label;
        made.reason = reason;
        return made;
    };
    std::vector<Outcome> burst;
    for (int i = 0; i < 12; ++i) burst.push_back(outcome(Place::seal, std::to_string(i) + ".pdf", true, "Sealed", ""));
    for (int i = 0; i < 40; ++i) {
        // False for 3, 13, 23 and 33, which makes four failures among the forty.
        const bool good = i % 10 != 3;
        burst.push_back(outcome(i % 2 ? Place::check : Place::downloads, "f" + std::to_string(i) + "\n.pdf", good,
                                good ? "Verified" : "Changed", ""));
    }
    auto told = notices(burst);
    // Seals make one notice, checks the other. Files from the check folder and from downloads
    // share theirs, which is why its title counts all 40.
    ASSERT_EQ(told.size(), 2u);
    EXPECT_EQ(told[0].title, "12 files sealed");
    EXPECT_EQ(told[0].open.size(), 12u);
    EXPECT_EQ(told[1].title, "4 of 40 files are not verified");
    // Only the failures are listed, in their order, and four of them fit without a remainder. The
    // line break inside each name is written out, so it cannot pass for the start of another
    // entry.
    EXPECT_EQ(told[1].body, "f3\\x0a.pdf: Changed\nf13\\x0a.pdf: Changed\nf23\\x0a.pdf: Changed\nf33\\x0a.pdf: Changed");
    // What is opened keeps the real line break, since the written-out form would name another
    // file. The verified files are left out, so a click leads to those that need a look.
    EXPECT_EQ(told[1].open, (std::vector<std::string>{"/home/a/f3\n.pdf", "/home/a/f13\n.pdf", "/home/a/f23\n.pdf",
                                                      "/home/a/f33\n.pdf"}));

    std::vector<Outcome> seals;
    // Only s6 is good. Its label still says "Not sealed", and the title below counts six failures,
    // so the flag decides and not the label.
    for (int i = 0; i < 7; ++i) seals.push_back(outcome(Place::seal, "s" + std::to_string(i), i > 5, "Not sealed", "Why."));
    told = notices(seals);
    ASSERT_EQ(told.size(), 1u);
    EXPECT_EQ(told[0].title, "6 of 7 files could not be sealed");
    // Six failures are one too many for the list, so four are shown and the last line counts the
    // other two.
    EXPECT_EQ(told[0].body, "s0: Why.\ns1: Why.\ns2: Why.\ns3: Why.\nand 2 more.");
    told = notices({outcome(Place::check, "a", false, "Changed", "R."), outcome(Place::check, "b", true, "Verified", "")});
    // One failure takes "is", however many files there are.
    EXPECT_EQ(told[0].title, "1 of 2 files is not verified");

    // A name that holds a line break shows it written out, in the title and in the reason.
    told = notices({outcome(Place::seal, "a\nb.txt", true, "Sealed", "Saved beside the original as a\nb.sealed.txt.")});
    EXPECT_EQ(told[0].title, "Sealed: a\\x0ab.txt");
    EXPECT_EQ(told[0].body, "Saved beside the original as a\\x0ab.sealed.txt.");
}

TEST(Watch, NamesOfAnyBytesAreSealedOnceToldAsTheyAreAndOpenedWithNoShellBetween) {
    Company company;
    Desktop desktop;
    desktop.join(company, {});
    NotificationServer server(desktop.bus().address());
    // A byte that is not UTF-8, a name that looks like an option, and one that a shell would take
    // apart into commands making three files.
    const std::vector<std::string> names = {"caf\xe9.txt", "-rf.txt",
                                            "a; touch pwned $(touch pwned2) `touch pwned3` 'q\".txt"};
    // These all arrive before the watcher starts, so they are met together and told in one notice.
    for (const std::string& name : names) desktop.arrive(desktop.sealFolder(), name, "About " + name + "\n");
    const std::string original = desktop.mac().write("staging/r\xe9sum\xe9.txt", "My life so far.\n");
    ASSERT_TRUE(desktop.mac().sealOne(original).value("ok", false));
    fs::rename(desktop.mac().path("staging/r\xe9sum\xe9.sealed.txt"), desktop.checkFolder() + "/r\xe9sum\xe9.sealed.txt");
    {
        WatchProcess watcher(desktop.mac());
        const auto notices = server.waitFor(2);
        EXPECT_EQ(notices[0].title, "3 files sealed");
        // Text on the bus must be UTF-8, so the odd byte is shown as a backslash, an x and its two
        // digits.
        EXPECT_EQ(notices[1].title, "Verified: r\\xe9sum\\xe9.sealed.txt");
        server.invoke(notices[0].id, "open");
        waitUntil([&] { return !desktop.opened().empty(); }, "Tolvane to be opened");
        std::set<std::string> opened, copies;
        std::istringstream lines(desktop.opened());
        // None of these names holds a line break, so each line is one whole path.
        for (std::string line; std::getline(lines, line);) opened.insert(line);
        // Number 1 asks for the first choice of name, the one used while nothing stands in its
        // way.
        for (const std::string& name : names) copies.insert(desktop.sealFolder() + "/" + sealing::copyName(name, 1));
        // One press opened all three copies, each under its exact bytes. Sets are compared, so the
        // order does not matter.
        EXPECT_EQ(opened, copies);
    }
    // Had a shell read the third name, its commands would have left these files in the folder
    // where it ran.
    for (const char* made : {"pwned", "pwned2", "pwned3"}) {
        EXPECT_FALSE(fs::exists(desktop.mac().home() + "/" + made) || fs::exists(std::string("/") + made)) << made;
    }

    // Started again, it neither seals nor tells any of them again.
    WatchProcess again(desktop.mac());
    // A marker: the third notice is about this file, so none of the earlier ones was told again
    // before it.
    desktop.arrive(desktop.sealFolder(), "after.txt", "After\n");
    const auto notices = server.waitFor(3);
    EXPECT_EQ(notices[2].title, "Sealed: after.txt");
    std::set<std::string> expected = {"after.txt", "after.sealed.txt"};
    for (const std::string& name : names) {
        expected.insert(name);
        expected.insert(sealing::copyName(name, 1));
    }
    EXPECT_EQ(namesIn(desktop.sealFolder()), expected);
    EXPECT_EQ(server.notices().size(), 3u);
}

TEST(Watch, ALinkPutInAFilesPlaceWhileItIsSealedIsNeverFollowed) {
    Company company;
    Desktop desktop;
    desktop.join(company, {});
    const std::string outside = desktop.mac().write("outside/secret.txt", "Not for sealing\n");
    WatchProcess watcher(desktop.mac());
    // Large enough that the watcher holds it open for a while before it seals it.
    const std::string original(48 << 20, 'x');
    const std::string path = desktop.arrive(desktop.sealFolder(), "big.txt", original);
    const std::string fds = "/proc/" + std::to_string(watcher.pid()) + "/fd";
    waitUntil([&] {
        // The watcher opens and closes files while they are listed here. An entry that vanishes in
        // between is simply no match and must not throw.
        std::error_code ignored;
        for (const auto& fd : fs::directory_iterator(fds, ignored)) {
            // Each entry under fd is a link to the open file, so this finds the moment when the
            // watcher holds big.txt.
            if (fs::read_symlink(fd.path(), ignored) == path) return true;
        }
        return false;
    }, "the watcher to open the file");
    fs::create_symlink(outside, desktop.mac().path("staging/link"));
    // Renaming over the path swaps the file for the link in one step, so there is no moment
    // without the name. The descriptor the watcher holds still leads to the old content.
    fs::rename(desktop.mac().path("staging/link"), path);

    waitUntil([&] { return !desktop.log().empty(); }, "the log");
    EXPECT_EQ(desktop.log()[0].value("label", ""), "Sealed");
    // Larger than the 48 MiB original, so the copy was made from the file that was open and not
    // from the few bytes behind the link.
    EXPECT_GT(fs::file_size(desktop.sealFolder() + "/big.sealed.txt"), original.size());
    for (const auto& entry : fs::directory_iterator(desktop.sealFolder())) {
        // big.txt is now a link, and the test for a regular file follows links. Without the first
        // condition the loop would read the outside file through it and fail.
        if (!entry.is_symlink() && entry.is_regular_file()) {
            EXPECT_EQ(desktop.mac().read(entry.path()).find("Not for sealing"), std::string::npos) << entry.path();
        }
    }
}

TEST(Watch, ADownloadIsCheckedOnceUnderItsOwnNameNotWhileItIsOnItsWay) {
    Company company;
    Desktop desktop;
    desktop.join(company, {"--downloads"});
    const std::string downloads = desktop.mac().home() + "/Downloads";
    fs::create_directories(downloads);
    NotificationServer server(desktop.bus().address());
    const std::string original = desktop.mac().write("staging/report.txt", "Sales rose by 4 per cent.\n");
    ASSERT_TRUE(desktop.mac().sealOne(original).value("ok", false));
    const std::string sealed = desktop.mac().read(desktop.mac().path("staging/report.sealed.txt"));
    WatchProcess watcher(desktop.mac());
    // Browsers use such names until a download is finished. The content is whole and sealed
    // already, so only the name can hold the check back.
    for (const std::string partial : {"report.sealed.txt.part", "report.sealed.txt.crdownload"}) {
        desktop.arrive(downloads, partial, sealed);
    }
    // Told after anything that arrived before it.
    desktop.arrive(desktop.checkFolder(), "first.sealed.txt", sealed);
    auto notices = server.waitFor(1);
    EXPECT_EQ(notices[0].title, "Verified: first.sealed.txt");
    // The rename is the whole arrival under the final name; no byte is written. The other partial
    // file stays where it is.
    fs::rename(downloads + "/report.sealed.txt.part", downloads + "/report.sealed.txt");
    notices = server.waitFor(2);
    EXPECT_EQ(notices[1].title, "Verified: report.sealed.txt");
    // One entry for the marker and one for the report, so neither partial name was checked.
    EXPECT_EQ(desktop.log().size(), 2u);
}

TEST(Watch, LeavingDuringABurstTellsEverySealedCopyThatWasMade) {
    Company company;
    Desktop desktop;
    const std::string key = desktop.join(company, {});
    NotificationServer server(desktop.bus().address());
    WatchProcess watcher(desktop.mac());
    watcher.signal(SIGSTOP);
    for (int i = 0; i < 300; ++i) desktop.arrive(desktop.sealFolder(), "form " + std::to_string(i) + ".txt",
                                                 "Form " + std::to_string(i) + "\n");
    watcher.signal(SIGCONT);
    // Waits until some are sealed but, of 300, many are still to come, so that the withdrawal
    // meets a watcher at work.
    waitUntil([&] { return sealedCopiesIn(desktop.sealFolder()) >= 30; }, "thirty sealed copies");
    ASSERT_EQ(company.withdraw(key).status, 0);
    EXPECT_EQ(desktop.mac().state().value("mode", ""), "check");
    // The watcher ends by itself with 0, and only then are the folder and the log compared, when
    // neither can change any more.
    EXPECT_EQ(watcher.wait(), 0);

    std::set<std::string> sealed, told;
    for (const std::string& name : namesIn(desktop.sealFolder())) {
        // Turns the name of a copy back into its original's: "form 7.sealed.txt" is cut at
        // ".sealed" and becomes "form 7.txt", the form in which the log names it.
        if (name.find(".sealed") != std::string::npos) sealed.insert(name.substr(0, name.find(".sealed")) + ".txt");
    }
    for (const json& line : desktop.log()) {
        // Files that were not sealed may be in the log too, so only this label counts. The log
        // keeps 400 entries, so none of the 300 can have dropped out.
        if (line.value("label", "") == "Sealed") told.insert(files::nameOf(line.value("file", "")));
    }
    // Equal both ways: no copy without an entry, and no entry without a copy.
    EXPECT_EQ(told, sealed);
    server.waitFor(1);
}

TEST(Watch, ARuntimeFolderThatIsNotTheUsersAloneIsNotUsed) {
    Company company;
    Desktop desktop;
    desktop.join(company, {});
    const std::string folder = desktop.mac().root() + "/run/tolvane";
    const std::string elsewhere = desktop.mac().path("elsewhere");
    // The cases are kept as functions, so each folder is made in its own turn, after the one
    // before it has been cleared away.
    const std::vector<std::pair<std::string, std::function<void()>>> cases = {
        {"a link to another folder", [&] { fs::create_directory_symlink(elsewhere, folder); }},
        {"another user's", [&] {
             fs::create_directory(folder);
             // A failure here leaves only this function and not the test. It needs the right to
             // give files away, which an ordinary user lacks.
             ASSERT_EQ(::chown(folder.c_str(), 65534, 65534), 0);
         }},
        {"open to others' writing", [&] {
             fs::create_directory(folder);
             fs::permissions(folder, fs::perms::all);
         }},
    };
    for (const auto& [what, make] : cases) {
        // Where the folder is a link, this removes the link and not what it leads to, so the other
        // folder is cleared on its own.
        fs::remove_all(folder);
        fs::remove_all(elsewhere);
        fs::create_directory(elsewhere);
        make();
        WatchProcess watcher(desktop.mac());
        // It ends with 1, unlike a second watcher, which ends with 0: here nobody is watching at
        // all.
        EXPECT_EQ(watcher.wait(), 1) << what;
        // This follows a link, so in the first case it looks for the lock in the other folder.
        EXPECT_FALSE(fs::exists(folder + "/watch.lock")) << what;
        EXPECT_TRUE(fs::is_empty(elsewhere)) << what;
    }
}

TEST(Watch, NoticesWaitUntilTheServiceSaysWhetherItReadsMarkupAndSealingWaitsForNothing) {
    Company company;
    Desktop desktop;
    desktop.join(company, {});
    // With these arguments the service takes its place on the bus but holds back the answer about
    // what it can do, until the test releases it below.
    NotificationServer server(desktop.bus().address(), true, false);
    WatchProcess watcher(desktop.mac());
    desktop.arrive(desktop.sealFolder(), "Tom & Jerry <draft>.txt", "A cartoon\n");
    waitUntil([&] { return !desktop.log().empty(); }, "the log");
    EXPECT_EQ(desktop.log()[0].value("label", ""), "Sealed");
    // The file is sealed and logged while the question is still open, and the notice is held back,
    // since its text depends on the answer.
    EXPECT_TRUE(server.notices().empty());

    server.answerCapabilities();
    const auto notices = server.waitFor(1);
    EXPECT_EQ(notices[0].title, "Sealed: Tom & Jerry <draft>.txt");
    EXPECT_EQ(notices[0].body, "Saved beside the original as Tom &amp; Jerry &lt;draft&gt;.sealed.txt.");
}
