// The road a person takes on a fresh Mac, through the model with no window: the practice
// company and its three leases, sealing a file of their own and checking it, a change to it, and
// joining a company department with a setup line from its IT side, waiting, approval and ready.
#include "core.h"
#include "it_department.h"
#include "made_files.h"
#include "model.h"
#include "path_bytes.h"
#include "recording_desktop.h"
#include "scratch_mac.h"
#include "waiting.h"

#include <QFileInfo>
#include <QObject>
#include <QRegularExpression>
#include <QSet>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The price is the third line, which is where the changed copy is later expected to differ.
const QStringList offer = {"Offer for the garden works", "Client: R. Example", "Price: 4,500",
                           "Valid until 30 June"};

// Core::plan answers through a callback, so this waits for it. When no answer comes in time the
// result stays empty, and the callers' assertions report that.
std::optional<Result<Plan>> planOf(const QString& line) {
    QObject receiver;
    std::optional<Result<Plan>> plan;
    Core::plan(line, &receiver, [&](Result<Plan> result) { plan.emplace(std::move(result)); });
    eventually([&] { return plan.has_value(); });
    return plan;
}

// One long test, because its stages build on one another: the practice folders must be gone after
// joining, the changed copy of the offer must survive the second sealing, and the key shown while
// waiting is the one approved.
TEST(Road, PracticeThenAFileOfOnesOwnThenACompanyDepartment) {
    ScratchMac mac;
    RecordingDesktop desktop;
    Model model(desktop);

    SCOPED_TRACE("a fresh Mac");
    reload(model);
    // An assertion, not an expectation, since the lines below dereference the desk.
    ASSERT_TRUE(model.desk()) << model.trouble().value_or("").toStdString();
    EXPECT_EQ(model.desk()->mode, "new");
    EXPECT_FALSE(model.desk()->canCheck);

    SCOPED_TRACE("the practice company checks its three leases at once");
    model.practice(true);
    ASSERT_TRUE(eventually([&] { return !model.starting() && model.example(); }));
    ASSERT_TRUE(model.desk()->practice);
    EXPECT_EQ(model.desk()->mode, "ready");
    EXPECT_TRUE(model.desk()->canSeal);
    const QStringList examples = model.desk()->examples.value_or(QStringList());
    // Three folders are needed before they are indexed here and looked for again after joining.
    ASSERT_EQ(examples.size(), 3);
    const auto practised = answersOf(model);
    ASSERT_TRUE(practised);
    ASSERT_EQ(practised->answers.size(), 3);
    const Answer& sealedLease = practised->answers[0];
    const Answer& changedLease = practised->answers[1];
    const Answer& lostLease = practised->answers[2];
    EXPECT_EQ(sealedLease.file, examples[0]);
    EXPECT_TRUE(sealedLease.good());
    EXPECT_EQ(fact(sealedLease.facts, "Sealed by"), "Lettings at Practice Lettings");
    EXPECT_EQ(changedLease.status, "CHANGED");
    ASSERT_TRUE(changedLease.content);
    EXPECT_EQ(changedLease.content->where,
              QStringList({"Page 1, line 7: \u201cMonthly rent: 1,200\u201d now reads \u201cMonthly rent: 1,900\u201d"}));
    // A file without a seal can still be recognised: its content is matched to a sealed file, and
    // the facts name that file.
    EXPECT_EQ(lostLease.status, "NO_SEAL");
    ASSERT_TRUE(lostLease.content);
    EXPECT_EQ(lostLease.content->headline, "It shows the same pages as a sealed file");
    EXPECT_EQ(fact(lostLease.content->facts, "Same as"), "lease.sealed.pdf");
    EXPECT_EQ(practised->summary, "1 of 3 files is verified");

    SCOPED_TRACE("a file of one's own, sealed and checked");
    const QString original = mac.write("Documents/Garden offer.pdf", onePagePdf(offer));
    model.seal({original}, QStringLiteral("Garden offer"), QStringLiteral("R. Example"), QStringLiteral("Sam Writer"));
    const auto sealedOffer = sealedOf(model);
    ASSERT_TRUE(sealedOffer);
    ASSERT_EQ(sealedOffer->size(), 1);
    ASSERT_TRUE(sealedOffer->front().ok) << sealedOffer->front().error.value_or("").toStdString();
    const QString copy = sealedOffer->front().out.value_or("");
    EXPECT_EQ(copy, mac.home() + "/Documents/Garden offer.sealed.pdf");
    // Compared with a newly made PDF, which works because onePagePdf gives the same bytes for the
    // same lines.
    EXPECT_EQ(readAll(original), onePagePdf(offer)) << "the original is not touched";
    // The seal goes after the document, so the copy must begin with the original byte for byte.
    EXPECT_TRUE(readAll(copy).startsWith(onePagePdf(offer)));

    model.check({copy}, false);
    const auto checked = answersOf(model);
    ASSERT_TRUE(checked);
    ASSERT_EQ(checked->answers.size(), 1);
    const Answer& verified = checked->answers.front();
    EXPECT_TRUE(verified.good());
    EXPECT_EQ(verified.label, "Verified");
    EXPECT_EQ(fact(verified.facts, "What it is"), "Garden offer");
    EXPECT_EQ(fact(verified.facts, "Made for"), "R. Example");
    EXPECT_EQ(fact(verified.facts, "Made by"), "Sam Writer");
    model.open(verified);
    // The file may reach the desktop some time after the call, so the test waits for it.
    ASSERT_TRUE(eventually([&] { return !desktop.opened.isEmpty(); }));
    EXPECT_EQ(desktop.opened, QStringList({copy}));

    SCOPED_TRACE("one byte of the sealed copy changed");
    QByteArray bytes = readAll(copy);
    // Finds the price as plain text in the PDF. indexOf gives -1 when it is absent, and the
    // assertion stops the test before a wrong byte is written.
    const qsizetype price = bytes.indexOf("4,500");
    ASSERT_GT(price, 0);
    // Offset 2 in "4,500" is the 5, so the price becomes "4,900". The length stays the same, and
    // nothing after it in the file moves, the seal included.
    bytes[price + 2] = '9';
    writeAll(copy, bytes);
    model.check({copy}, false);
    const auto rechecked = answersOf(model);
    ASSERT_TRUE(rechecked);
    const Answer& changed = rechecked->answers.front();
    EXPECT_EQ(changed.status, "CHANGED");
    EXPECT_FALSE(changed.ok);
    ASSERT_TRUE(changed.content);
    EXPECT_EQ(changed.content->headline, "One line reads differently");
    EXPECT_EQ(changed.content->where,
              QStringList({"Page 1, line 3: \u201cPrice: 4,500\u201d now reads \u201cPrice: 4,900\u201d"}));
    EXPECT_FALSE(changed.content->limits.isEmpty());
    model.open(changed);
    // Waits until the model holds answers again. The one entry in `opened` is then still the
    // verified copy from before.
    ASSERT_TRUE(eventually([&] { return std::holds_alternative<checking::Answers>(model.checking()); }));
    EXPECT_EQ(desktop.opened.size(), 1) << "a changed file is checked again, not opened";

    SCOPED_TRACE("the company's IT side makes a setup line");
    // The share path given here is the one the plan must read back out of the setup line.
    const ItDepartment it(mac.outside("it"), "Example Company", mac.outside("Company Share"));
    const QString line = it.setupLine("Marketing");
    const auto plan = planOf(line);
    ASSERT_TRUE(plan && plan->ok());
    EXPECT_EQ(plan->value().share, mac.outside("Company Share"));
    EXPECT_EQ(plan->value().department, "Marketing");
    // The fingerprint comes by two ways, inside the setup line and in the text printed when the
    // company was made, and both must agree.
    EXPECT_EQ(plan->value().authority, it.fingerprint());
    EXPECT_TRUE(plan->value().reachable);
    // Three characters short, as when a person misses the end while copying. The refusal must say
    // so, not just fail.
    const auto broken = planOf(line.left(line.size() - 3));
    ASSERT_TRUE(broken && !broken->ok());
    EXPECT_EQ(sentence(broken->failure()), "This setup line is not complete. Copy the whole line again, from its "
                                           "first letter to its last.");

    SCOPED_TRACE("joining waits for the approval with this Mac's key");
    // Two layers: the outer optional tells whether the callback has come, the inner one holds the
    // refusal. An inner nullopt means that joining was accepted.
    std::optional<std::optional<QString>> joined;
    model.join(line, "Marketing", [&](std::optional<QString> refused) { joined = refused; });
    ASSERT_TRUE(eventually([&] { return joined.has_value(); }));
    ASSERT_EQ(*joined, std::nullopt);
    EXPECT_EQ(model.desk()->mode, "waiting");
    EXPECT_FALSE(model.desk()->practice) << "joining a company ends the practice";
    EXPECT_FALSE(model.desk()->canSeal);
    const QString key = model.desk()->key.value_or("");
    // Six groups of four capitals or digits with single spaces between them, 29 characters in all.
    EXPECT_TRUE(QRegularExpression("^[0-9A-Z]{4}( [0-9A-Z]{4}){5}$").match(key).hasMatch()) << key.toStdString();
    for (const QString& folder : examples) EXPECT_FALSE(QFileInfo::exists(folder)) << folder.toStdString();
    EXPECT_TRUE(QFileInfo(mac.home() + "/Tolvane Seal").isDir());
    EXPECT_TRUE(QFileInfo(mac.home() + "/Tolvane Check").isDir());
    // Waiting must outlast a reload, not just follow from the join call that went before.
    reload(model);
    EXPECT_EQ(model.desk()->mode, "waiting");

    SCOPED_TRACE("the approval makes this Mac ready to seal for its department");
    // The approval is made by another process, so the model is reloaded before its mode is read
    // again.
    it.approve(key);
    reload(model);
    EXPECT_EQ(model.desk()->mode, "ready");
    EXPECT_TRUE(model.desk()->canSeal);
    EXPECT_EQ(model.desk()->company, "Example Company");
    EXPECT_EQ(model.desk()->department, "Marketing");

    model.seal({original}, std::nullopt, QStringLiteral("R. Example"), QStringLiteral("Sam Writer"));
    const auto sealedAgain = sealedOf(model);
    ASSERT_TRUE(sealedAgain && sealedAgain->size() == 1 && sealedAgain->front().ok);
    // The first copy still holds the name "Garden offer.sealed.pdf", so the new one gets a 2.
    EXPECT_EQ(sealedAgain->front().outName, "Garden offer.sealed 2.pdf") << "the changed copy is not overwritten";
    model.check({sealedAgain->front().out.value_or(""), copy}, false);
    const auto company = answersOf(model);
    ASSERT_TRUE(company && company->answers.size() == 2);
    EXPECT_TRUE(company->answers[0].good());
    EXPECT_EQ(fact(company->answers[0].facts, "Sealed by"), "Marketing at Example Company");
    // This copy also has its price changed, yet the answer is about the sealer: with the practice
    // company gone, nobody known stands behind the seal.
    EXPECT_EQ(company->answers[1].status, "UNKNOWN_SEALER") << "the practice company is forgotten";
    EXPECT_EQ(company->summary, "1 of 2 files is verified");
}

// Covers a mixed batch: a file, a folder and a path that does not exist go into one sealing, and
// the two refusals do not keep the first from being sealed. The folder is then checked as a whole.
TEST(Road, EachFileIsSealedOrRefusedAndAFolderIsCheckedFileByFile) {
    ScratchMac mac;
    RecordingDesktop desktop;
    Model model(desktop);
    model.practice(true);
    ASSERT_TRUE(eventually([&] { return !model.starting() && model.example(); }));
    ASSERT_TRUE(answersOf(model));

    const QString pdf = mac.write("Documents/Garden offer.pdf", onePagePdf(offer));
    const QString note = mac.write("Documents/old/note \"first\".txt", "a note");
    // Left out of the expected answers below: a check of a folder passes over hidden files.
    mac.write("Documents/.hidden", "not for people");
    const QString missing = mac.home() + "/Documents/gone.pdf";
    model.seal({pdf, mac.home() + "/Documents/old", missing}, std::nullopt, "R. Example", "Sam");
    const auto sealed = sealedOf(model);
    ASSERT_TRUE(sealed && sealed->size() == 3);
    EXPECT_TRUE((*sealed)[0].ok);
    // Results come in the order of the request, so index 1 is the folder and index 2 the missing
    // file.
    EXPECT_EQ((*sealed)[1].error, "This is a folder. Seal the files in it one by one.");
    EXPECT_EQ((*sealed)[2].error, "This file is not there any more, so it was not sealed.");
    EXPECT_FALSE(QFileInfo::exists(mac.home() + "/Documents/gone.sealed.pdf"));

    model.check({mac.home() + "/Documents"}, false);
    const auto checked = answersOf(model);
    ASSERT_TRUE(checked);
    QStringList files, statuses;
    for (const Answer& answer : checked->answers) {
        files << answer.file;
        statuses << answer.status;
    }
    // The order is tested too: the original, its sealed copy beside it, then the note in the
    // subfolder, whose name has quotes and a space.
    EXPECT_EQ(files, QStringList({pdf, (*sealed)[0].out.value_or(""), note}));
    EXPECT_EQ(statuses, QStringList({"NO_SEAL", "VERIFIED", "NO_SEAL"}));
    ASSERT_TRUE(checked->answers[0].content) << "the original shows the same pages as its sealed copy";
    EXPECT_EQ(fact(checked->answers[0].content->facts, "Same as"), "Garden offer.sealed.pdf");
    EXPECT_EQ(checked->summary, "1 of 3 files is verified");
}

}  // namespace

namespace {

// File names are bytes, and these must come through sealing and checking unaltered. Among them are
// a lone continuation byte (80), an overlong form (c0 af), a surrogate (ed a0 80) and a value
// above U+10FFFF (f4 90 80 80). The longest has 251 + 4 = 255 bytes, the usual limit for a name,
// so its copy cannot just be given a longer one.
TEST(Road, NamesOfAnyBytesAreSealedAndCheckedAsTheVeryFilesTheyAre) {
    ScratchMac mac;
    RecordingDesktop desktop;
    Model model(desktop);
    model.practice(true);
    ASSERT_TRUE(eventually([&] { return !model.starting() && model.example(); }));
    ASSERT_TRUE(answersOf(model));

    // Bytes that are not UTF-8 of every kind, controls, and names that differ only in them.
    const QList<QByteArray> names = {
        "a\xff.txt", "a\xfe.txt", "a\x80.txt", "a\xe2\x82.txt", "\xc0\xaf.txt", "\xed\xa0\x80.txt",
        "\xed\xb3\xbf.txt", "\xf4\x90\x80\x80.txt", "\xf5\xf8\xfc.txt", "new\nline.txt", "tab\t.txt",
        "del\x7f.txt", "esc\x1b.txt", std::string(251, '\x80').c_str() + QByteArray(".txt"),
    };
    const QByteArray folder = paths::toBytes(mac.home()) + "/odd";
    // The folder and files are made with system calls, so the bytes reach the file system without
    // a conversion by Qt.
    ASSERT_EQ(::mkdir(folder.constData(), 0700), 0);
    QStringList originals;
    for (const QByteArray& name : names) {
        const QByteArray path = folder + '/' + name;
        const int made = ::open(path.constData(), O_CREAT | O_WRONLY, 0600);
        ASSERT_GE(made, 0) << name.toHex().toStdString();
        // Each file holds its own name, so no two originals have the same content.
        ASSERT_EQ(::write(made, name.constData(), name.size()), name.size());
        ::close(made);
        // From here on a name travels as a QString, which must turn back into the very same bytes.
        originals.append(paths::fromBytes(path));
    }
    model.seal(originals, std::nullopt, "R. Example", "Sam");
    const auto sealed = sealedOf(model);
    ASSERT_TRUE(sealed && sealed->size() == names.size());
    // A set, so two originals sealed to one path would leave it smaller than the list of names.
    QSet<QByteArray> copies;
    for (qsizetype at = 0; at < names.size(); ++at) {
        SCOPED_TRACE(names[at].toHex().toStdString());
        const Sealed& one = (*sealed)[at];
        EXPECT_TRUE(one.ok) << one.error.value_or("").toStdString();
        EXPECT_EQ(paths::toBytes(one.file), folder + '/' + names[at]);
        const QByteArray copy = paths::toBytes(one.out.value_or(""));
        EXPECT_TRUE(copy.startsWith(folder + '/')) << copy.toHex().toStdString();
        // A leading dot would hide the copy, and the check of the folder below would then pass
        // over it. The 1 skips the slash.
        EXPECT_FALSE(copy.mid(folder.size() + 1).startsWith('.')) << "the copy is not hidden";
        struct stat made {};
        // Asks the file system with the raw bytes, which shows that the reported path names a file
        // that exists.
        EXPECT_EQ(::stat(copy.constData(), &made), 0);
        copies.insert(copy);
    }
    EXPECT_EQ(copies.size(), names.size());

    model.check({paths::fromBytes(folder)}, false);
    const auto checked = answersOf(model);
    ASSERT_TRUE(checked);
    // 14 originals and 14 copies make 28 answers.
    ASSERT_EQ(checked->answers.size(), 2 * names.size());
    QSet<QByteArray> answered;
    for (const Answer& answer : checked->answers) {
        const QByteArray file = paths::toBytes(answer.file);
        answered.insert(file);
        // Judged by the path's bytes: what sealing reported as a copy must be verified, and the
        // rest are originals without a seal.
        EXPECT_EQ(answer.status, copies.contains(file) ? "VERIFIED" : "NO_SEAL") << file.toHex().toStdString();
    }
    // The count of answers alone would miss one file answered twice in place of another; distinct
    // paths rule that out.
    EXPECT_EQ(answered.size(), 2 * names.size()) << "two names stay two files";
    EXPECT_TRUE(answered.contains(folder + "/new\nline.txt"));
}

}  // namespace
