// Engines that misbehave on purpose: they flood, print garbage, hang or are killed. Each must end
// in the outcome the contract gives, with its engine gone.

#include "check_helpers.h"
#include "core.h"
#include "fake_engine.h"

#include <QCoreApplication>
#include <QFile>

#include <gtest/gtest.h>

#include <signal.h>

#include <memory>

namespace {

using namespace checks;

// The shortest state record these tests use: `mode` and the three booleans, with every optional
// key left out. In the garbage test it is the good line that follows a bad one.
const QByteArray desk = R"({"mode":"ready","practice":false,"canCheck":true,"canSeal":true})";
const QByteArray sealedA = R"({"file":"/a","name":"a","ok":true})";

// Pads each number to six digits, so index 7 gives "/Leases/lease-000007.pdf" and every name has
// the same length up to a million files.
QStringList numbered(int count) {
    QStringList files;
    for (int i = 0; i < count; ++i) {
        files << QString("/Leases/lease-%1.pdf").arg(i, 6, 10, QChar('0'));
    }
    return files;
}

// Builds a whole check as one block of bytes: the file list, one answer per file in the same
// order, then the closing line. For 100'000 files that makes 100'002 lines.
QByteArray floodOfAnswers(const QStringList& files) {
    QByteArray output = listed(files) + "\n";
    for (const QString& file : files) {
        output += verified(file) + "\n";
    }
    return output + finished + "\n";
}

// What a call gives: the engine's own or the generic sentence, or "(a result)".
template <class T>
QString outcome(const Result<T>& result) {
    return result.ok() ? QStringLiteral("(a result)") : sentence(result.failure());
}

QString state() {
    return outcome(fake::await<Desk>([](QObject* r, Core::Done<Desk> d) { return Core::state(r, d); }));
}

QString seal() {
    return outcome(fake::await<QList<Sealed>>(
        [](QObject* r, Core::Done<QList<Sealed>> d) { return Core::seal({"/a"}, std::nullopt, "B", "A", r, d); }));
}

// Whether `pid` is still the fake engine printing its output, and not a process that came after it.
bool isFakeEngine(qint64 pid) {
    // A process that has been reaped has no such file, so the open fails, and a zombie's command
    // line reads as empty; both give false. The text is looked for because the kernel may hand the
    // same process id to another program later.
    QFile commandLine(QString("/proc/%1/cmdline").arg(pid));
    return commandLine.open(QIODevice::ReadOnly) && commandLine.readAll().contains("/output-");
}

void expectEngineGone() {
    // The id is taken once, so the wait keeps watching the same process. An id of 0 means that no
    // engine has started, and then there would be nothing to wait for.
    const qint64 engine = fake::pid();
    ASSERT_NE(engine, 0);
    EXPECT_TRUE(fake::eventually([engine] { return fake::gone(engine); })) << engine;
}

// Every answer up to some point is the engine's, every one after it the application's "Not checked".
void expectAcceptedThenNotChecked(const Core::Checked& checked, const QStringList& files) {
    // The loops below index `answers` by the positions in `files`, so the sizes must agree first.
    // A failed ASSERT returns from this helper only; the calling test goes on.
    ASSERT_EQ(checked.answers.size(), files.size());
    // Counts the unbroken run of "VERIFIED" at the start. With VERIFIED, NOTHING, VERIFIED the
    // count is 1, and the third answer then fails below because nothing may be accepted after a
    // gap.
    qsizetype accepted = 0;
    while (accepted < files.size() && checked.answers[accepted].status == "VERIFIED") {
        ++accepted;
    }
    for (qsizetype i = 0; i < files.size(); ++i) {
        EXPECT_EQ(checked.answers[i].file, files[i]);
        if (i >= accepted) {
            // Ends the helper at the first wrong answer; going on could print a failure for each
            // of 100'000 files.
            ASSERT_EQ(checked.answers[i].status, "NOTHING") << i;
        }
    }
    // The early-stop summary is due only when some answer is missing. When all were accepted, the
    // summary is left to the caller.
    if (accepted < files.size()) {
        EXPECT_EQ(checked.summary, stoppedEarly);
    }
}

// The resident memory of this process, now or at its peak since the peak was last reset.
qint64 residentField(const QByteArray& name) {
    QFile status("/proc/self/status");
    if (!status.open(QIODevice::ReadOnly)) {
        return 0;
    }
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith(name)) {
            // The kernel writes the field as a number followed by "kB", so a value of 1234 gives
            // 1'263'616 bytes. A field that is not found gives 0.
            return line.mid(name.size()).trimmed().split(' ').front().toLongLong() * 1024;
        }
    }
    return 0;
}

TEST(Flood, AListOfTwoHundredThousandNamesStaysWithinAHundredMegabytes) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the sanitizers keep memory of their own";
#endif
    // The expected names and the engine's output are built before the first measurement, so that
    // their memory is part of the baseline and not of the growth.
    QStringList files;
    for (int i = 0; i < 200'000; ++i) {
        files << QString("/home/ann/Documents/Leases/2025/lease-%1.pdf").arg(i, 6, 10, QChar('0'));
    }
    fake::floods(listed(files) + "\n");
    // Writing "5" to this file sets the recorded peak back to the present resident size. Without
    // it, `VmHWM` could still show a higher peak from building the input, and the growth would be
    // too large.
    QFile peak("/proc/self/clear_refs");
    ASSERT_TRUE(peak.open(QIODevice::WriteOnly) && peak.write("5") == 1);
    peak.close();
    const qint64 before = residentField("VmRSS:");
    const Checking checking = check({"/home/ann/Documents/Leases"});
    const qint64 growth = residentField("VmHWM:") - before;
    ASSERT_TRUE(checking.result.ok());
    // The engine stopped after its list, so every file is "Not checked", and each is held.
    EXPECT_EQ(checking.result.value().answers.size(), 200'000);
    EXPECT_EQ(checking.result.value().answers.last().file, files.last());
    // The bound comes to 500 bytes a file. Each path has 48 characters, which is 96 bytes as
    // UTF-16, so one copy of all the text takes 19.2 million bytes and only a few copies fit.
    EXPECT_LT(growth, 100'000'000);
}

TEST(Flood, AHundredThousandAnswersArriveWholeAndInOrder) {
    const QStringList files = numbered(100'000);
    fake::floods(floodOfAnswers(files));
    const Checking checking = check({"/Leases"});
    ASSERT_TRUE(checking.result.ok());
    const Core::Checked& checked = checking.result.value();
    expectAcceptedThenNotChecked(checked, files);
    // The helper also accepts a check that stopped early. As it allows no gap, a verified last
    // answer proves that all 100'000 were accepted.
    EXPECT_EQ(checked.answers.last().status, "VERIFIED");
    EXPECT_EQ(checked.summary, "2 files are what their seals say.");
    // One report a handled line: the file list, every answer and the closing line.
    EXPECT_EQ(checking.reports.size(), 100'002);
    expectReportsEndingWith(checking.reports, {100'000, 100'000, true});
    expectEngineGone();
}

TEST(Flood, AnEndlessLineFailsEveryCommandAndEndsItsEngine) {
    const QList<std::pair<const char*, std::function<QString()>>> commands = {
        {"state", state},
        {"check", [] { return outcome(check({"/a"}).result); }},
        {"seal", seal},
    };
    for (const auto& [name, run] : commands) {
        // With no line feed to come, the call can end only through the limit on a line's length.
        // The engine would print on for ever by itself, so its end is checked after each command,
        // before the next install.
        fake::printsEndlessLine();
        EXPECT_EQ(run(), Core::tooLong().words) << name;
        expectEngineGone();
    }
}

TEST(Garbage, BinaryAndBrokenTextFailTheCommandOrStopTheCheck) {
    // Entries with zero bytes state their length, since a plain literal would be cut at the first
    // zero. "\x7f" stands apart from "ELF" because E is a hexadecimal digit and would be read as
    // part of the escape.
    const QList<QByteArray> garbage = {
        QByteArray("\0\0\0\0", 4),
        QByteArray("\x7f" "ELF\x02\x01\x01\0\0\0\0\0\0\0\0\0\x03\0>\0", 20),
        QByteArray("\xff\xfe{\0\"\0m\0\"\0:\0\"\0x\0\"\0}\0", 20),
        "\xef\xbb\xbf{}",
        "{\"mode\":\"\xc0\xaf\"}",
        "{\"mode\":\"\xed\xa0\x80\"}",
        "{\"mode\":\"\xe2\x82\"}",
        QByteArray(100'000, '[') + QByteArray(100'000, ']'),
        "\x1b[31m{}\x1b[0m",
        "{\"mode\":\"ready\"} trailing",
    };
    const QStringList two = {"/1", "/2"};
    for (const QByteArray& line : garbage) {
        // Percent-encoded and cut to 24 bytes, so that a failure message stays readable whatever
        // the line holds.
        const std::string shown = line.left(24).toPercentEncoding().toStdString();

        // The good record comes second: a bad first line must fail the call even though a usable
        // one follows.
        fake::prints({line, desk});
        EXPECT_EQ(state(), Core::nothing().words) << shown;

        // Here the good record comes first, and the bad line after it still fails the whole call.
        fake::prints({sealedA, line});
        EXPECT_EQ(seal(), Core::nothing().words) << shown;

        // Before the file list has arrived there are no files to give answers for, so a bad line
        // fails the check outright.
        fake::prints({line, listed(two)});
        EXPECT_EQ(outcome(check(two).result), Core::nothing().words) << shown;

        // Once the list is known, a bad line only stops the check. The answer for "/1" is kept,
        // while the good answer for "/2" comes after the bad line and is not used.
        fake::prints({listed(two), verified("/1"), line, verified("/2"), finished});
        const Checking checking = check(two);
        ASSERT_TRUE(checking.result.ok()) << shown;
        EXPECT_EQ(statuses(checking.result.value()), QStringList({"/1:VERIFIED", "/2:NOTHING"})) << shown;
    }
}

TEST(Hang, AnEngineThatStallsAfterItsLastLineKeepsTheCallUntilItIsCancelled) {
    fake::stalls({listed({"/1", "/2"}), verified("/1"), verified("/2"), finished});
    auto receiver = std::make_unique<QObject>();
    QList<Report> reports;
    std::optional<Result<Core::Checked>> result;
    const Call call = Core::check(
        {"/1", "/2"}, [&](int done, int total) { reports.append({done, total, true}); }, receiver.get(),
        [&](Result<Core::Checked> r) { result.emplace(std::move(r)); });

    // Every line is reported while the engine sits silent with its output open.
    ASSERT_TRUE(fake::eventually([&] { return reports.contains(Report{2, 2, true}); }));
    // Gives a result that was queued too early the chance to arrive, so that the next line would
    // catch it.
    QCoreApplication::processEvents();
    EXPECT_FALSE(result);

    call.cancel();
    ASSERT_TRUE(fake::eventually([&] { return result.has_value(); }));
    ASSERT_FALSE(result->ok());
    // All answers and the closing line had been read, and the cancelled call still gives a failure
    // and not the finished check.
    EXPECT_TRUE(isCancelled(result->failure()));
    expectEngineGone();
}

TEST(Kill, AnEngineKilledInTheMiddleOfAnAnswerGivesThePartialCheck) {
    // The cut answer has no line feed and is followed by the kill. "/2" must therefore end like
    // "/3", for which nothing was printed at all.
    const QByteArray cut = verified("/2").left(30);
    fake::install({listed({"/1", "/2", "/3"}) + "\n" + verified("/1") + "\n" + cut, fake::Then::dies});
    const Checking checking = check({"/1", "/2", "/3"});
    ASSERT_TRUE(checking.result.ok());
    EXPECT_EQ(statuses(checking.result.value()), QStringList({"/1:VERIFIED", "/2:NOTHING", "/3:NOTHING"}));
    EXPECT_EQ(checking.result.value().summary, stoppedEarly);
    expectEngineGone();
}

TEST(Kill, AnEngineKilledWhileItFloodsGivesTheAnswersReadUpToThere) {
    const QStringList files = numbered(100'000);
    fake::floods(floodOfAnswers(files));
    auto receiver = std::make_unique<QObject>();
    std::optional<Result<Core::Checked>> result;
    bool killed = false;
    Core::check(
        {"/Leases"},
        [&](int done, int) {
            // Waits for the first answer to be counted, and kills once only. The command line is
            // looked at before the signal, since the engine may have ended and its id may belong
            // to another process.
            if (done > 0 && !killed && isFakeEngine(fake::pid())) {
                killed = true;
                ::kill(pid_t(fake::pid()), SIGKILL);
            }
        },
        receiver.get(), [&](Result<Core::Checked> r) { result.emplace(std::move(r)); });

    ASSERT_TRUE(fake::eventually([&] { return result.has_value(); }));
    ASSERT_TRUE(result->ok());
    // Shows that the signal was really sent; without this, an engine that had finished by itself
    // would pass as well.
    EXPECT_TRUE(killed);
    // How many answers were read before the kill differs from run to run, so the check is for a
    // clean cut at whatever point it fell.
    expectAcceptedThenNotChecked(result->value(), files);
    expectEngineGone();
}

}  // namespace
