/*
 * Runs Core::check and Core::seal against a fake engine and compares the results, progress reports
 * and arguments with what is expected. A test scripts the fake's output first, then starts the
 * operation, and reads the arguments only afterwards. The checks turn on the file list line:
 * before it a failure goes to the caller, after it the answers so far are kept and the other
 * listed files become NOTHING. Sealing has no such line, so an error there discards the answers
 * already given. Two tests call Core::check directly, because they must cancel it while it runs.
 */
#include "check_helpers.h"
#include "core.h"
#include "fake_engine.h"
#include "path_bytes.h"
#include "relay.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QThread>

#include <gtest/gtest.h>

namespace {

using namespace checks;

// Turns the callback form of Core::seal into a returned result. The two names are fixed here, so
// the argument lists expected below contain them word for word.
Result<QList<Sealed>> seal(const QStringList& files, const std::optional<QString>& what = std::nullopt) {
    return fake::await<QList<Sealed>>([&](QObject* receiver, Core::Done<QList<Sealed>> done) {
        return Core::seal(files, what, "Bob Client", "Ann Maker", receiver, done);
    });
}

// The name "-b" looks like an option; the "--" in front of the files is what makes it a file name.
TEST(Check, PassesTheFilesAfterTheSeparator) {
    fake::prints({listed({"/a", "-b"}), verified("/a"), verified("-b"), finished});
    const Checking checking = check({"/a", "-b"});
    ASSERT_TRUE(checking.result.ok());
    EXPECT_EQ(fake::arguments(), QStringList({"window", "check", "--", "/a", "-b"}));
}

TEST(Check, NamesThatAreNotUtf8GoAndComeBackByteForByte) {
    // The bytes 0xff and 0xfe never occur in UTF-8. A lossy decoding would turn both names into
    // the same text, so the pair shows that they stay distinct.
    const QString ff = paths::fromBytes("/h/a\xff.pdf");
    const QString fe = paths::fromBytes("/h/a\xfe.pdf");
    fake::prints({R"({"files":["/h/a\udcff.pdf","/h/a\udcfe.pdf"]})",
                  R"({"file":"/h/a\udcff.pdf","name":"a\udcff.pdf","status":"VERIFIED","ok":true,"label":"Verified","reason":"R"})",
                  R"({"file":"/h/a\udcfe.pdf","name":"a\udcfe.pdf","status":"CHANGED","ok":false,"label":"Changed","reason":"R"})",
                  finished});
    const Checking checking = check({ff, fe});
    ASSERT_TRUE(checking.result.ok());
    const QStringList given = fake::arguments();
    // Three fixed arguments, "window", "check" and "--", come before the two files, so the files
    // are at 3 and 4. Stopping here on another size keeps those indexes valid.
    ASSERT_EQ(given.size(), 5);
    EXPECT_EQ(paths::toBytes(given[3]), "/h/a\xff.pdf");
    EXPECT_EQ(paths::toBytes(given[4]), "/h/a\xfe.pdf");
    EXPECT_EQ(statuses(checking.result.value()), QStringList({ff + ":VERIFIED", fe + ":CHANGED"}));
    EXPECT_EQ(paths::toBytes(checking.result.value().answers[0].name), "a\xff.pdf");
}

TEST(Check, AnswersShareTheirRepeatedTextsAndTheListedPaths) {
    QStringList files;
    // The empty first entry keeps a place for the list line, which can be written only after the
    // loop has gathered the paths.
    QList<QByteArray> output{""};
    for (int i = 0; i < 50; ++i) {
        files << QString("/Leases/lease-%1.pdf").arg(i);
        output << verified(files.last());
    }
    output.front() = listed(files);
    output << finished;
    fake::prints(output);
    const Checking checking = check(files);
    ASSERT_TRUE(checking.result.ok());
    const QList<Answer>& answers = checking.result.value().answers;
    ASSERT_EQ(answers.size(), 50);
    for (const Answer& answer : answers) {
        // These compare addresses, not characters: equal pointers mean that the strings share one
        // buffer, so fifty answers hold each repeated text once.
        EXPECT_EQ(answer.reason.constData(), answers.front().reason.constData());
        EXPECT_EQ(answer.label.constData(), answers.front().label.constData());
        EXPECT_EQ(answer.status.constData(), answers.front().status.constData());
    }
    // Different paths must have different buffers, which also shows that the pointer comparison
    // can tell strings apart.
    EXPECT_NE(answers[0].file.constData(), answers[1].file.constData());
}

TEST(Check, ACompleteRunKeepsTheEnginesSummary) {
    fake::prints({listed({"/d/1", "/d/2"}), verified("/d/1"), changed("/d/2"), finished});
    // One folder is asked for and the engine lists two files, so the total in the reports is 2,
    // taken from the list and not from the number of arguments.
    const Checking checking = check({"/d"});
    ASSERT_TRUE(checking.result.ok());
    const Core::Checked& checked = checking.result.value();
    EXPECT_EQ(statuses(checked), QStringList({"/d/1:VERIFIED", "/d/2:CHANGED"}));
    EXPECT_EQ(checked.summary, "2 files are what their seals say.");
    // Counting starts at 0 of 2 and rises with each answer. The final 2 of 2 comes twice, so a
    // progress callback must accept a repeated count.
    EXPECT_EQ(checking.reports, QList<Report>({{0, 2, true}, {1, 2, true}, {2, 2, true}, {2, 2, true}}));
}

TEST(Check, ADoneLineWithoutSummaryGivesAnEmptyOne) {
    fake::prints({listed({"/a"}), verified("/a"), R"({"done":true})"});
    const Checking checking = check({"/a"});
    ASSERT_TRUE(checking.result.ok());
    // A missing summary is no failure: the run is complete, keeps its answer and has an empty
    // text.
    EXPECT_EQ(checking.result.value().summary, "");
    EXPECT_EQ(checking.result.value().answers.size(), 1);
}

// Once a list has arrived the result is ok, with one answer for each listed path in the order of
// the list. Reading stops at the first line that does not fit, and the paths still open become
// NOTHING.
TEST(Check, AnEngineThatStopsEarlyGivesNotCheckedAnswersForTheRest) {
    struct Case {
        const char* what;
        QList<QByteArray> output;
        QStringList statuses;
    };
    const QStringList three = {"/1", "/2", "/3"};
    // An answer must name the next listed path exactly. In "out of order" /2 comes while /1 is
    // expected, so even the later answer for /1 is not taken; in "case differs" /a does not stand
    // for /A.
    const QList<Case> cases = {
        {"exits", {listed(three), verified("/1"), changed("/2")}, {"/1:VERIFIED", "/2:CHANGED", "/3:NOTHING"}},
        {"no done line", {listed(three), verified("/1"), verified("/2"), verified("/3")},
         {"/1:VERIFIED", "/2:VERIFIED", "/3:VERIFIED"}},
        {"out of order", {listed(three), verified("/2"), verified("/1"), finished}, {"/1:NOTHING", "/2:NOTHING", "/3:NOTHING"}},
        {"unsound", {listed(three), verified("/1"), R"({"file":"/2","name":"n","status":"VERIFIED","ok":false,"label":"Verified","reason":"R"})", finished},
         {"/1:VERIFIED", "/2:NOTHING", "/3:NOTHING"}},
        {"undecodable answer", {listed(three), verified("/1"), R"({"file":"/2"})", finished}, {"/1:VERIFIED", "/2:NOTHING", "/3:NOTHING"}},
        {"not json", {listed(three), verified("/1"), "{oops", finished}, {"/1:VERIFIED", "/2:NOTHING", "/3:NOTHING"}},
        {"error line", {listed(three), R"({"error":"The engine gave up."})", finished}, {"/1:NOTHING", "/2:NOTHING", "/3:NOTHING"}},
        {"one answer too many", {listed({"/1"}), verified("/1"), verified("/1"), finished}, {"/1:VERIFIED"}},
        {"case differs", {listed({"/A"}), verified("/a"), finished}, {"/A:NOTHING"}},
        {"done too soon", {listed(three), verified("/1"), finished}, {"/1:VERIFIED", "/2:NOTHING", "/3:NOTHING"}},
        // A file list is only a file list, whatever else its line carries.
        {"list that says done", {R"({"files":["/1"],"done":true,"summary":"S"})", verified("/1")}, {"/1:VERIFIED"}},
    };
    for (const Case& c : cases) {
        fake::prints(c.output);
        // The request names three files in every case, also where the engine lists just one; the
        // expected answers follow the list.
        const Checking checking = check(three);
        ASSERT_TRUE(checking.result.ok()) << c.what;
        EXPECT_EQ(statuses(checking.result.value()), c.statuses) << c.what;
        // Only a fitting done line makes a run complete. In "no done line" all three files are
        // VERIFIED, and the summary still says that the run stopped early.
        EXPECT_EQ(checking.result.value().summary, stoppedEarly) << c.what;
    }
}

TEST(Check, AFailureAfterTheLastLineLeavesTheWholeResult) {
    // The same kind of noise before the done line would cut the run short, as in the "not json"
    // case above. After it, nothing can change the result.
    fake::prints({listed({"/1"}), verified("/1"), finished, "trailing noise"});
    const Checking checking = check({"/1"});
    ASSERT_TRUE(checking.result.ok());
    EXPECT_EQ(statuses(checking.result.value()), QStringList({"/1:VERIFIED"}));
    // The text speaks of 2 files though one was checked: the engine's summary is passed on as it
    // is, not counted again.
    EXPECT_EQ(checking.result.value().summary, "2 files are what their seals say.");
}

TEST(Check, NotCheckedAnswersAreTheApplicationsOwn) {
    // With nothing but a list there is no engine answer to copy, so the name is cut from the path,
    // /x/Lease.pdf giving Lease.pdf, and the label is the application's.
    fake::prints({listed({"/x/Lease.pdf"})});
    const Checking checking = check({"/x"});
    ASSERT_TRUE(checking.result.ok());
    const Answer& answer = checking.result.value().answers.at(0);
    EXPECT_EQ(answer.name, "Lease.pdf");
    EXPECT_EQ(answer.label, "Not checked");
}

TEST(Check, ALaterFileListReplacesTheFirst) {
    fake::prints({listed({"/1", "/2"}), listed({"/9"}), verified("/9"), finished});
    const Checking checking = check({"/1"});
    ASSERT_TRUE(checking.result.ok());
    EXPECT_EQ(statuses(checking.result.value()), QStringList({"/9:VERIFIED"}));
    // The second list starts the count again with its own total, so the total may shrink during a
    // run, here from 2 to 1.
    EXPECT_EQ(checking.reports.at(1), (Report{0, 1, true}));
}

TEST(Check, BeforeTheFileListFailuresReachTheCaller) {
    struct Case {
        QList<QByteArray> output;
        QString sentence;
    };
    // Only an error line brings its own sentence; silence, an answer or a done line without a
    // list, and text that is not JSON all give Core::nothing. A list that follows the bad line
    // does not rescue the run.
    const QList<Case> cases = {
        {{R"({"error":"This Mac cannot check files yet."})", listed({"/a"})}, "This Mac cannot check files yet."},
        {{}, Core::nothing().words},
        {{verified("/a")}, Core::nothing().words},
        {{"garbage", listed({"/a"})}, Core::nothing().words},
        {{R"({"done":true,"summary":"Nothing."})"}, Core::nothing().words},
    };
    for (const Case& c : cases) {
        fake::prints(c.output);
        const Checking checking = check({"/a"});
        ASSERT_FALSE(checking.result.ok());
        EXPECT_EQ(sentence(checking.result.failure()), c.sentence);
    }
}

TEST(Check, AHugeLineAfterTheListGivesThePartialResult) {
    // The last line has 64 * 1024 * 1024 + 1 = 67,108,865 bytes and no newline. It ends the run
    // like any bad line: /1 keeps its answer and /2 becomes NOTHING.
    fake::install({listed({"/1", "/2"}) + "\n" + verified("/1") + "\n" + QByteArray(64 * 1024 * 1024 + 1, 'x')});
    const Checking checking = check({"/1", "/2"});
    ASSERT_TRUE(checking.result.ok());
    EXPECT_EQ(statuses(checking.result.value()), QStringList({"/1:VERIFIED", "/2:NOTHING"}));
}

TEST(Check, CancelledWhileTheEngineWorksGivesNoResult) {
    fake::stalls({listed({"/1", "/2"}), verified("/1")});
    QObject receiver;
    std::optional<Result<Core::Checked>> outcome;
    QList<Report> reports;
    const Call call = Core::check(
        {"/1", "/2"}, [&](int done, int total) { reports.append({done, total, true}); }, &receiver,
        [&](Result<Core::Checked> result) { outcome.emplace(std::move(result)); });
    QDeadlineTimer deadline(60'000);
    // Callbacks need this thread to handle events. Waiting for 1 of 2 makes sure that the cancel
    // comes when there is already a partial result that could be given. Both waits share the one
    // deadline of 60 seconds.
    while (!reports.contains(Report{1, 2, true}) && !deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 100);
    }
    ASSERT_TRUE(reports.contains(Report{1, 2, true}));
    call.cancel();
    // The callbacks hold references to the locals of this test, so it waits for the outcome before
    // it lets them go.
    while (!outcome && !deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 100);
    }
    ASSERT_TRUE(outcome);
    ASSERT_FALSE(outcome->ok());
    // Cancelling is a failure of its own kind, unlike an engine that stops early, whose partial
    // answers are returned as ok.
    EXPECT_TRUE(isCancelled(outcome->failure()));
}

TEST(Seal, PassesTheTextsAndWhatOnlyWhenGiven) {
    fake::prints({});
    seal({"/a"}, QString("Lease 2024"));
    EXPECT_EQ(fake::arguments(), QStringList({"window", "seal", "--made-for", "Bob Client", "--made-by", "Ann Maker",
                                              "--what", "Lease 2024", "--", "/a"}));
    // An empty text counts as none: "--what" is left out altogether instead of being passed with
    // an empty value.
    seal({"/a"}, QString(""));
    EXPECT_EQ(fake::arguments(),
              QStringList({"window", "seal", "--made-for", "Bob Client", "--made-by", "Ann Maker", "--", "/a"}));
    seal({"/a", "/b"});
    EXPECT_EQ(fake::arguments(), QStringList({"window", "seal", "--made-for", "Bob Client", "--made-by", "Ann Maker",
                                              "--", "/a", "/b"}));
}

TEST(Seal, FilesTheEngineDidNotAnswerForAreNotSealed) {
    // The lines between the answers have unknown keys or values of the wrong type, such as a
    // number for "files" and a list for "error". They are passed over and do not fail the run.
    fake::prints({R"({"file":"/f/1.pdf","name":"1.pdf","ok":true,"out":"/f/1 sealed.pdf"})",
                  R"({"progress":"ignored"})", R"({"done":"1 of 2"})", R"({"files":3,"error":[]})",
                  R"({"file":"/g.pdf","name":"g.pdf","ok":false,"error":"It is open elsewhere."})",
                  R"({"file":"/f/2.pdf","name":"2.pdf","ok":true})"});
    const Result<QList<Sealed>> result = seal({"/f", "/g.pdf", "/h.pdf", "/h.pdf"});
    ASSERT_TRUE(result.ok());
    QStringList files;
    for (const Sealed& sealed : result.value()) {
        files << sealed.file;
    }
    // The engine's three answers come first, in its order, then one for each requested path that
    // no answer names. /f is among them although two files inside it were answered for, and /h.pdf
    // appears twice because it was requested twice.
    EXPECT_EQ(files, QStringList({"/f/1.pdf", "/g.pdf", "/f/2.pdf", "/f", "/h.pdf", "/h.pdf"}));
    EXPECT_EQ(result.value().at(1).error, "It is open elsewhere.");

    const Sealed& folder = result.value().at(3);
    EXPECT_EQ(folder.name, "f");
    EXPECT_FALSE(folder.ok);
    EXPECT_FALSE(folder.out || folder.outName || folder.note);
    EXPECT_EQ(folder.error, "This file was not sealed. Try again.");
}

TEST(Seal, AnEngineThatPrintsNothingSealsNothing) {
    // Silence fails a check but not a seal: the result is ok and holds one unsealed entry for each
    // requested file.
    fake::exitsAtOnce();
    const Result<QList<Sealed>> result = seal({"/a", "/b"});
    ASSERT_TRUE(result.ok());
    ASSERT_EQ(result.value().size(), 2);
    EXPECT_EQ(result.value().at(0).file, "/a");
    EXPECT_EQ(result.value().at(1).error, "This file was not sealed. Try again.");
}

TEST(Seal, FailsOnlyAsAWhole) {
    // The answer for /a is already in when the error line comes, and it is lost: sealing gives no
    // partial result on an error line or on text that is not JSON.
    fake::prints({R"({"file":"/a","name":"a","ok":true})", R"({"error":"The key is locked."})"});
    Result<QList<Sealed>> result = seal({"/a"});
    ASSERT_FALSE(result.ok());
    EXPECT_EQ(sentence(result.failure()), "The key is locked.");

    fake::prints({R"({"file":"/a","name":"a","ok":true})", "<html>"});
    result = seal({"/a"});
    ASSERT_FALSE(result.ok());
    EXPECT_EQ(sentence(result.failure()), Core::nothing().words);

    fake::missing();
    result = seal({"/a"});
    ASSERT_FALSE(result.ok());
    EXPECT_EQ(sentence(result.failure()), Core::nothing().words);
}

TEST(Launch, FilesTooManyForOneCommandLineAreSaidToBeSo) {
    QStringList many;
    // Each path has up to 34 characters, so the list comes to about 10 MB, more than common
    // systems take on one command line.
    for (int i = 0; i < 300'000; ++i) {
        many.append(QString("/home/someone/Documents/%1.pdf").arg(i));
    }
    // If the engine did run, a done line without a list would give Core::nothing, so the words
    // tell a refused launch from that failure.
    fake::prints({finished});
    const Checking checking = check(many);
    ASSERT_FALSE(checking.result.ok());
    EXPECT_EQ(sentence(checking.result.failure()), Core::tooManyFiles().words);
    const Result<QList<Sealed>> sealed = seal(many);
    ASSERT_FALSE(sealed.ok());
    EXPECT_EQ(sentence(sealed.failure()), Core::tooManyFiles().words);
}

}  // namespace

namespace {

TEST(Check, ReportsNeverPileUpWithoutBound) {
    fake::printsForever(R"({"done":true})");
    QObject receiver;
    int reports = 0;
    std::optional<Result<Core::Checked>> outcome;
    const Call call = Core::check({"/a"}, [&](int, int) { ++reports; }, &receiver,
                                  [&](Result<Core::Checked> result) { outcome.emplace(std::move(result)); });
    QDeadlineTimer deadline(60'000);
    // Sleeping instead of handling events lets reports gather from the very start of the engine's
    // output.
    while (fake::pid() == 0 && !deadline.hasExpired()) {
        QThread::msleep(5);
    }
    // While this thread handles nothing, the engine floods; the reports waiting for it stay few.
    QThread::sleep(1);
    // Delivers what is queued for this receiver alone, so the counter then shows how much had
    // piled up.
    QCoreApplication::sendPostedEvents(&receiver, 0);
    // Without this the upper bound would also hold if no report had come at all.
    EXPECT_GT(reports, 0);
    EXPECT_LE(reports, Relay::maxPending);

    // The engine does not end by itself, so the cancel is what brings the outcome.
    call.cancel();
    while (!outcome && !deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 100);
    }
    ASSERT_TRUE(outcome);
    EXPECT_TRUE(isCancelled(outcome->failure()));
}

}  // namespace
