/*
 * Tests the engine calls end to end, with shell scripts in the place of the engine. Each case
 * installs a script through `fake`, starts a call, and lets the event loop run until the outcome
 * reaches the main thread. `state` waits for the outcome at once, while `pendingState` returns
 * early so that a test can cancel the call or destroy its receiver. The cases cover arguments,
 * line splitting, failures, cancellation, and that no process or descriptor is left behind.
 */
#include "call_state.h"
#include "core.h"
#include "fake_engine.h"
#include "runner.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QThread>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <stdexcept>
#include <vector>

namespace {

const QByteArray desk = R"({"mode":"ready","practice":false,"canCheck":true,"canSeal":true})";
const QByteArray otherDesk = R"({"mode":"waiting","practice":true,"canCheck":false,"canSeal":false})";
const QByteArray planLine =
    R"({"share":"/Volumes/Co","department":"Sales","authority":"AB:CD","downloads":true,"autostart":false,"reachable":true})";

Result<Desk> state() {
    return fake::await<Desk>([](QObject* receiver, Core::Done<Desk> done) { return Core::state(receiver, done); });
}

// Gives success a fixed text, so that a table of cases can hold either outcome as one string.
QString words(const Result<Desk>& result) {
    return result.ok() ? QStringLiteral("(a desk)") : sentence(result.failure());
}

// Waits for the script to record its process id. The record starts afresh with every install, so
// an engine of an earlier script is not mistaken for this one.
qint64 startedEngine() {
    EXPECT_TRUE(fake::eventually([] { return fake::pid() != 0; }));
    return fake::pid();
}

// A call whose outcome is collected when it arrives.
template <class T>
struct Pending {
    // Results are delivered only while this object lives, so destroying it is how a test makes the
    // receiver go away.
    std::unique_ptr<QObject> receiver = std::make_unique<QObject>();
    std::optional<Result<T>> outcome;
    Call call;

    Result<T> wait() {
        EXPECT_TRUE(fake::eventually([this] { return outcome.has_value(); }));
        return std::move(*outcome);
    }
};

std::unique_ptr<Pending<Desk>> pendingState() {
    auto pending = std::make_unique<Pending<Desk>>();
    // The callback keeps the plain address, which stays the same when the `unique_ptr` is moved,
    // for instance into a vector.
    Pending<Desk>* raw = pending.get();
    raw->call = Core::state(raw->receiver.get(), [raw](Result<Desk> result) { raw->outcome.emplace(std::move(result)); });
    return pending;
}

TEST(Program, IsTheHelperOfTheBundleThatHoldsTheExecutable) {
    const QString executable = QCoreApplication::applicationFilePath();
    // Drops the last three parts of the path: /x/A.app/Contents/MacOS/a becomes /x/A.app.
    const QString bundle = executable.section('/', 0, -4);
    EXPECT_EQ(Core::program(), bundle + "/Contents/Helpers/corvellseal");
    // Equal addresses show that the path is kept in one place and not built anew for each caller.
    EXPECT_EQ(&Core::program(), &Core::program());
}

TEST(Commands, PassTheirArgumentsAfterWindowAndNoSeparator) {
    fake::prints({desk});
    ASSERT_TRUE(state().ok());
    EXPECT_EQ(fake::arguments(), QStringList({"window", "state"}));
    // The script records where its standard input and standard error lead, then its working
    // directory. Both streams go to /dev/null, and the directory is the one of the test program.
    EXPECT_EQ(fake::surroundings(), QStringList({"/dev/null", "/dev/null", QDir::currentPath()}));

    fake::prints({desk});
    ASSERT_TRUE(fake::await<Desk>([](QObject* r, Core::Done<Desk> d) { return Core::practice(true, r, d); }).ok());
    EXPECT_EQ(fake::arguments(), QStringList({"window", "practice"}));

    fake::prints({desk});
    ASSERT_TRUE(fake::await<Desk>([](QObject* r, Core::Done<Desk> d) { return Core::practice(false, r, d); }).ok());
    EXPECT_EQ(fake::arguments(), QStringList({"window", "stop-practice"}));

    // The setup line and the department go exactly as given, spaces, quotes and all.
    const QString line = " corvell://join?x=1 \"two\"\n";
    const QString department = "Sales & Legal ";
    fake::prints({desk});
    ASSERT_TRUE(
        fake::await<Desk>([&](QObject* r, Core::Done<Desk> d) { return Core::join(line, department, r, d); }).ok());
    EXPECT_EQ(fake::arguments(), QStringList({"window", "join", "--line", line, "--department", department}));

    fake::prints({planLine});
    // A value that starts with a dash must still arrive as the value of --line, unchanged.
    const Result<Plan> plan =
        fake::await<Plan>([&](QObject* r, Core::Done<Plan> d) { return Core::plan("-x", r, d); });
    ASSERT_TRUE(plan.ok());
    EXPECT_EQ(plan.value().share, "/Volumes/Co");
    EXPECT_TRUE(plan.value().downloads);
    EXPECT_EQ(fake::arguments(), QStringList({"window", "read-line", "--line", "-x"}));
}

TEST(SingleAnswer, TheLastLineDecides) {
    // Each line replaces the record before it: the first yields no desk, the second yields the
    // waiting one, and the third is what the call returns.
    fake::prints({R"({"unrelated":1})", otherDesk, desk});
    Result<Desk> result = state();
    ASSERT_TRUE(result.ok());
    EXPECT_EQ(result.value().mode, "ready");

    // The last line is valid JSON but lacks required fields, so it clears the good desk before it
    // and the call ends without an answer.
    fake::prints({desk, R"({"mode":"ready"})"});
    EXPECT_EQ(words(state()), Core::nothing().words);

    fake::prints({});
    EXPECT_EQ(words(state()), Core::nothing().words);
}

TEST(SingleAnswer, AnEngineThatFailsAfterItsAnswerStillGivesIt) {
    // The exit status plays no part once the output has ended well; neither does death by a
    // signal, below.
    fake::prints({desk}, 3);
    EXPECT_TRUE(state().ok());

    fake::install({desk + "\n", fake::Then::dies});
    EXPECT_TRUE(state().ok());
}

TEST(ErrorLines, EndTheCommandWithTheEnginesSentenceOnlyWhenTheyHaveNoFileList) {
    struct Case {
        QByteArray line;
        QString expected;
    };
    // Each line is followed by a good desk, so "(a desk)" means that the line was passed over and
    // reading went on. The spaced "file" key is not found by the search for a per-file record, so
    // that line ends the command. A null file list counts as none.
    const QList<Case> cases = {
        {R"({"error":"This Mac is not set up yet."})", "This Mac is not set up yet."},
        {R"({"error":"Spaced.", "file" : "/a"})", "Spaced."},
        {R"({"error":"x","files":["/a"]})", "(a desk)"},
        {R"({"error":"x","file":"/a"})", "(a desk)"},
        {R"({"error":null})", "(a desk)"},
        {R"({"files":null,"error":"No list."})", "No list."},
    };
    for (const Case& c : cases) {
        fake::prints({c.line, desk});
        EXPECT_EQ(words(state()), c.expected) << c.line.toStdString();
    }
}

TEST(Lines, BadLinesFailTheCommandWithTheGenericSentence) {
    // Some of these are valid JSON but no object, some are cut short, two hold broken UTF-8, and
    // the last has two values on one line.
    const QList<QByteArray> bad = {
        "not json",
        "[1,2]",
        "\"text\"",
        R"({"mode":"re)",
        "{\"mode\":\"\xff\",\"practice\":false,\"canCheck\":true,\"canSeal\":true}",
        "{\"note\":\"\xc3\"}",
        "{} {}",
    };
    for (const QByteArray& line : bad) {
        // The good desk after the bad line shows that the failure comes from the line itself and
        // not from a missing answer.
        fake::prints({line, desk});
        EXPECT_EQ(words(state()), Core::nothing().words) << line.toStdString();
    }
}

TEST(Lines, SplitAtLineFeedsOnly) {
    // Blank lines, with or without a carriage return, are skipped; parsed as JSON they would fail
    // the command. The Unicode separators and the lone carriage return inside the text must not
    // split it. The literal is broken up so that the letters b, c and d are not read as part of
    // the hex escapes.
    fake::install({"\r\n\n" + otherDesk + "\r\n\n\n" +
                   "{\"mode\":\"a\xe2\x80\xa8" "b\xe2\x80\xa9" "c\xc2\x85" "d\re\",\"practice\":false,\"canCheck\":true,"
                   "\"canSeal\":true}\r\n"});
    const Result<Desk> result = state();
    ASSERT_TRUE(result.ok());
    EXPECT_EQ(result.value().mode, QString::fromUtf8("a\u2028b\u2029c\u0085d\re"));
}

TEST(Lines, TheLastLineNeedsNoLineFeed) {
    // The two desks differ, so "ready" proves that the unterminated second line was read.
    fake::install({otherDesk + "\n" + desk});
    const Result<Desk> result = state();
    ASSERT_TRUE(result.ok());
    EXPECT_EQ(result.value().mode, "ready");
}

TEST(Lines, AnEngineKilledMidLineLeavesAnUnreadableLastLine) {
    // The cut-off rest counts as a line of its own, so the complete desk before it does not save
    // the call.
    fake::install({desk + "\n{\"mode\":\"rea", fake::Then::dies});
    EXPECT_EQ(words(state()), Core::nothing().words);
}

TEST(Lines, LongLinesAreReadWhole) {
    // 3,145,745 bytes; the extra 17 keep the length off a round size, where a mistake at the edge
    // of a buffer could stay hidden.
    const QByteArray note(3 * 1024 * 1024 + 17, 'n');
    fake::prints({R"({"mode":"ready","practice":false,"canCheck":true,"canSeal":true,"note":")" + note + "\"}"});
    const Result<Desk> result = state();
    ASSERT_TRUE(result.ok());
    EXPECT_EQ(result.value().note->size(), note.size());
}

TEST(Lines, ALineThatNeverEndsFailsInsteadOfGrowing) {
    fake::printsEndlessLine();
    EXPECT_EQ(words(state()), Core::tooLong().words);
    // The engine would print for ever, so it can be gone only because the failed call ended it.
    const qint64 engine = fake::pid();
    EXPECT_TRUE(fake::eventually([engine] { return fake::gone(engine); }));
}

TEST(Launch, AnEngineThatCannotRunGivesTheGenericSentence) {
    fake::missing();
    EXPECT_EQ(words(state()), Core::nothing().words);

    fake::notExecutable();
    EXPECT_EQ(words(state()), Core::nothing().words);

    // This one does start, but its output ends without a line, so the call has no record to
    // return.
    fake::exitsAtOnce();
    EXPECT_EQ(words(state()), Core::nothing().words);
}

TEST(Engines, AreReapedWhicheverWayTheCallEnds) {
    fake::prints({desk});
    EXPECT_TRUE(state().ok());
    qint64 engine = fake::pid();
    // A process that has ended but was not waited for keeps its entry under /proc, so `gone`
    // proves the reaping as well as the end.
    EXPECT_TRUE(fake::eventually([engine] { return fake::gone(engine); }));

    // An engine that keeps running after its output ended is terminated, then reaped.
    fake::install({desk + "\n", fake::Then::closes});
    EXPECT_TRUE(state().ok());
    engine = fake::pid();
    EXPECT_TRUE(fake::eventually([engine] { return fake::gone(engine); }));

    // So is one that keeps running after a bad line.
    fake::stalls({"bad"});
    EXPECT_EQ(words(state()), Core::nothing().words);
    engine = fake::pid();
    EXPECT_TRUE(fake::eventually([engine] { return fake::gone(engine); }));
}

TEST(Engines, AreTerminatedWhenALineHandlerThrows) {
    // The engine stalls after its line, so only the cleanup on the way out of `ask` can end it.
    fake::stalls({desk});
    // `ask` is called directly, on the test's own thread, so the exception comes straight back
    // here.
    const Call call(std::make_shared<Call::State>());
    const Core::Each throws = [](const Core::Output&) -> std::optional<Failure> { throw std::runtime_error("full"); };
    EXPECT_THROW(Core::ask(call, {"state"}, {}, Core::Work::reads, throws), std::runtime_error);
    const qint64 engine = fake::pid();
    EXPECT_TRUE(fake::eventually([engine] { return fake::gone(engine); }));
    // Its cancellation handler went with it: cancelling now touches no pipe of the ended call.
    call.cancel();
    EXPECT_TRUE(call.cancelled());
}

int openDescriptors() {
    // The links of pipes and sockets point to no real file, and `QDir::System` is what makes the
    // listing include them. The descriptor that reads the directory may be counted too, but
    // equally in both counts.
    return int(QDir("/proc/self/fd").entryList(QDir::Files | QDir::System | QDir::NoDotAndDotDot).size());
}

TEST(Engines, LeaveNoDescriptorOpenWhicheverWayTheCallEnds) {
    // Each entry installs an engine that makes the call end in another way: an answer, a bad line,
    // an error, a failed start, a line without end, or a death in the middle of a line.
    const std::vector<std::function<void()>> endings = {
        [] { fake::prints({desk}); },
        [] { fake::stalls({"bad"}); },
        [] { fake::stalls({R"({"error":"No."})"}); },
        [] { fake::missing(); },
        [] { fake::notExecutable(); },
        [] { fake::printsEndlessLine(); },
        [] { fake::install({desk + "\n{\"mode", fake::Then::dies}); },
    };
    // One call first, so that whatever the first call sets up once is already open.
    fake::prints({desk});
    state();
    const int before = openDescriptors();
    for (const auto& install : endings) {
        install();
        state();
    }
    // Cancellation is the one ending that needs a running engine, so it is done apart from the
    // loop.
    fake::stalls();
    auto pending = pendingState();
    startedEngine();
    pending->call.cancel();
    pending->wait();
    EXPECT_EQ(openDescriptors(), before);
}

TEST(Cancel, TerminatesASilentEngineAtOnce) {
    fake::stalls();
    auto pending = pendingState();
    const qint64 engine = startedEngine();
    pending->call.cancel();
    const Result<Desk> result = pending->wait();
    ASSERT_FALSE(result.ok());
    EXPECT_TRUE(isCancelled(result.failure()));
    // A cancelled call has the same sentence as a generic failure, so only `isCancelled` tells
    // them apart.
    EXPECT_EQ(sentence(result.failure()), Core::nothing().words);
    EXPECT_TRUE(fake::eventually([engine] { return fake::gone(engine); }));
    EXPECT_TRUE(pending->call.cancelled());
}

TEST(Cancel, BeforeTheEngineStartsAndAfterTheCallEnded) {
    fake::prints({desk});
    auto early = pendingState();
    // The event loop has not run since the call was made, so no result can have been delivered
    // yet, however far the engine has come.
    early->call.cancel();
    const Result<Desk> cancelled = early->wait();
    ASSERT_FALSE(cancelled.ok());
    EXPECT_TRUE(isCancelled(cancelled.failure()));

    auto late = pendingState();
    EXPECT_TRUE(late->wait().ok());
    late->call.cancel();
    // A default `Call` belongs to no running command: cancelling it does nothing, and it does not
    // become cancelled.
    Call().cancel();
    EXPECT_FALSE(Call().cancelled());
}

TEST(Cancel, FromAnotherThreadWhileTheEnginePrintsWithoutEnd) {
    // There is always another valid line to read here, so the call must notice the cancellation
    // between lines and not only while it waits for output.
    fake::printsForever(otherDesk);
    auto pending = pendingState();
    startedEngine();
    // The thread gets a copy of the call, and cancelling the copy cancels the original. Joining
    // makes sure that `cancel` has returned before the wait begins.
    std::thread([call = pending->call] { call.cancel(); }).join();
    const Result<Desk> result = pending->wait();
    ASSERT_FALSE(result.ok());
    EXPECT_TRUE(isCancelled(result.failure()));
}

TEST(Calls, DoNotWaitForEachOther) {
    fake::stalls();
    std::vector<std::unique_ptr<Pending<Desk>>> stalled;
    // All 24 engines must run at the same time. If calls shared a smaller number of workers, the
    // later ones would not start and the count below would stay short.
    for (int i = 0; i < 24; ++i) {
        stalled.push_back(pendingState());
    }
    ASSERT_TRUE(fake::eventually([] { return fake::started().size() == 24; }));

    // The new script leaves the stalled engines running, so this call has to finish beside them.
    fake::prints({desk});
    EXPECT_TRUE(state().ok());

    for (auto& pending : stalled) {
        pending->call.cancel();
    }
    for (auto& pending : stalled) {
        const Result<Desk> result = pending->wait();
        ASSERT_FALSE(result.ok());
        EXPECT_TRUE(isCancelled(result.failure()));
    }
}

TEST(Calls, HandNothingToAReceiverThatIsGone) {
    fake::prints({desk});
    auto pending = pendingState();
    // Destroyed before the event loop runs again, so the result cannot have been handed over
    // before.
    pending->receiver.reset();
    // A second call through the same engine, awaited to the end, gives the first one time too.
    EXPECT_TRUE(state().ok());
    const qint64 engine = fake::pid();
    EXPECT_TRUE(fake::eventually([engine] { return fake::gone(engine); }));
    // Gives a wrongly queued result its chance to arrive; without this the check below could pass
    // too early.
    QCoreApplication::processEvents();
    EXPECT_FALSE(pending->outcome.has_value());
}

TEST(Cancel, KillsAnEngineThatIgnoresTermination) {
    fake::ignoresTermination();
    auto pending = pendingState();
    const qint64 engine = startedEngine();
    // Confirms that the signal really is ignored; otherwise an ordinary termination would end the
    // engine and the test would prove nothing.
    ASSERT_TRUE(fake::ignoresSigterm(engine));
    pending->call.cancel();
    EXPECT_TRUE(isCancelled(pending->wait().failure()));
    // With SIGTERM ignored and a sleep far longer than this wait, the engine can be gone only if
    // it was killed by force.
    EXPECT_TRUE(fake::eventually([engine] { return fake::gone(engine); }));
}

}  // namespace
