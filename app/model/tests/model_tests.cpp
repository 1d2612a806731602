/*
 * Drives a Model against a scripted engine process and a recording desktop, and compares its
 * state, its signals and the engine's arguments with what is expected. A test first installs the
 * engine's output through the fake namespace, then calls the model, then waits with eventually,
 * because the results arrive asynchronously. The order matters: a script has to be in place before
 * the call that starts the engine, and load installs a script of its own. Loading a desk also
 * serves as a barrier, giving late output from an earlier engine time to show up before the state
 * is looked at again.
 */
#include "core.h"
#include "desktop.h"
#include "fake_engine.h"
#include "model.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Records what the model asks of the desktop, and answers the open panel as told.
struct FakeDesktop final : Desktop {
    QStringList opened;
    QStringList shown;
    // One entry per request, as the folders flag and the confirm text, in the order asked.
    QList<std::pair<bool, QString>> panels;
    // An empty optional plays a cancelled panel. The value stays in place after a call, so a test
    // sets it anew whenever the next panel should answer differently.
    std::optional<QList<QUrl>> answer;

    void openFile(const QString& path) override { opened << path; }
    // The callback is dropped without being called, so a test sees the path and nothing that would
    // follow a failure.
    void showFile(const QString& path, std::function<void()>) override { shown << path; }
    std::optional<QList<QUrl>> chooseFiles(bool folders, const QString& confirm) override {
        panels.append({folders, confirm});
        return answer;
    }
};

// Every signal of the model, by property name, "changed" included, in the order emitted.
struct Signals {
    QStringList all;
    // Kept for the destructor, which has to end the connections one by one.
    QList<QMetaObject::Connection> connections;

    explicit Signals(Model& m) {
        const std::pair<void (Model::*)(), const char*> each[] = {
            {&Model::deskChanged, "desk"},         {&Model::tabChanged, "tab"},
            {&Model::checkingChanged, "checking"}, {&Model::sealingChanged, "sealing"},
            {&Model::joiningChanged, "joining"},   {&Model::startingChanged, "starting"},
            {&Model::exampleChanged, "example"},   {&Model::troubleChanged, "trouble"},
            {&Model::changed, "changed"},
        };
        // One loop serves all nine signals because they share the same member pointer type. The
        // connections have no context object, so Qt does not end them when this recorder goes
        // away.
        for (const auto& [signal, name] : each) {
            connections << QObject::connect(&m, signal, [this, name = QString(name)] { all << name; });
        }
    }
    // The recorder often dies before the model does, for instance at the end of a loop pass or an
    // inner block. The lambdas hold `this`, so a signal emitted after that would write into a
    // destroyed list.
    ~Signals() {
        for (const auto& connection : connections) {
            QObject::disconnect(connection);
        }
    }

    // The property signals alone.
    QStringList properties() const {
        // Works on a copy, so `all` keeps "changed" for tests that check the full order.
        QStringList names = all;
        names.removeAll("changed");
        return names;
    }
    int count(const QString& name) const { return int(all.count(name)); }
};

QByteArray json(const QJsonObject& object) {
    // Compact form has no line breaks, so one object stays one line of engine output.
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

QByteArray deskLine(bool canCheck, const QStringList& examples = {}, const QString& mode = "ready") {
    // Practice follows from the examples: without any, it is false and the "examples" key is left
    // out altogether. Sealing is allowed in every desk made here.
    QJsonObject desk{{"mode", mode}, {"practice", !examples.isEmpty()}, {"canCheck", canCheck}, {"canSeal", true}};
    if (!examples.isEmpty()) {
        desk["examples"] = QJsonArray::fromStringList(examples);
    }
    return json(desk);
}

QByteArray filesLine(const QStringList& files) {
    return json({{"files", QJsonArray::fromStringList(files)}});
}

QByteArray answerLine(const QString& file, bool good) {
    return json({{"file", file},
                 {"name", nameOf(file)},
                 {"status", good ? "VERIFIED" : "CHANGED"},
                 {"ok", good},
                 {"label", good ? "Verified" : "Changed since it was sealed"},
                 {"reason", good ? "It is what its seal says." : "Someone changed it."}});
}

// What the engine says of a file that is no longer there.
QByteArray missingLine(const QString& file) {
    return json({{"file", file},
                 {"name", nameOf(file)},
                 {"status", "MISSING"},
                 {"ok", false},
                 {"label", "Not found"},
                 {"reason", "There is no file here any more, so nothing was confirmed."}});
}

QByteArray doneLine(const QString& summary) {
    return json({{"done", true}, {"summary", summary}});
}

QByteArray errorLine(const QString& words) {
    return json({{"error", words}});
}

// The whole output of a check that answers every file, good or not.
QList<QByteArray> checkOutput(const QStringList& files, bool good = true) {
    // For two files this gives four lines: the list, two answers in the same order, and the
    // closing summary.
    QList<QByteArray> lines{filesLine(files)};
    for (const QString& file : files) {
        lines << answerLine(file, good);
    }
    return lines << doneLine("Checked.");
}

QByteArray quoted(const QByteArray& text) {
    // Makes the text one literal word for the shell script in the folder test. The text must not
    // contain a single quote itself, as that would end the word early.
    return "'" + text + "'";
}

using fake::eventually;

qint64 startedEngine() {
    // EXPECT rather than ASSERT, since ASSERT can't be used in a function that returns a value.
    // After a timeout the test goes on with whatever pid is there.
    EXPECT_TRUE(eventually([] { return fake::pid() != 0; }));
    return fake::pid();
}

bool isReady(const Model& m) {
    return std::holds_alternative<checking::Ready>(m.checking());
}

// Hands back a copy, so the counts remain usable after the model moves to another state.
std::optional<checking::Busy> busy(const Model& m) {
    if (const auto* b = std::get_if<checking::Busy>(&m.checking())) {
        return *b;
    }
    return std::nullopt;
}

bool isBusy(const Model& m, int done, int total) {
    const auto b = busy(m);
    // 0 of 0 is the state right after a check starts, before the engine has listed its files. A
    // list of two files turns it into 0 of 2, and the first answer into 1 of 2.
    return b && b->done == done && b->total == total;
}

const checking::Answers* answers(const Model& m) {
    // Points into the model's own state and is null in any other state. Fetch it again after
    // anything that may replace that state.
    return std::get_if<checking::Answers>(&m.checking());
}

QStringList filesOf(const checking::Answers& a) {
    QStringList files;
    for (const Answer& answer : a.answers) {
        files << answer.file;
    }
    return files;
}

bool checkEnded(const Model& m) {
    // True before a check has begun as well, since Ready is not Busy. A caller that waits for an
    // end must also know that the check has started.
    return !std::holds_alternative<checking::Busy>(m.checking());
}

// Loads the state and waits until the model has written it.
void load(Model& m, bool canCheck = true) {
    // Replaces whatever script was installed before, so output meant for a later call has to be
    // installed after load returns.
    fake::prints({deskLine(canCheck)});
    bool finished = false;
    m.load([&] { finished = true; });
    ASSERT_TRUE(eventually([&] { return finished; }));
}

// Installs `lines` as the engine's answer once the model has taken its next desk, which comes
// before the check that the desk may start.
void onNextDesk(Model& m, const QList<QByteArray>& lines) {
    // The lambda must disconnect itself, but its connection exists only once connect has returned.
    // The shared holder is captured first and filled in afterwards.
    auto connection = std::make_shared<QMetaObject::Connection>();
    *connection = QObject::connect(&m, &Model::deskChanged, [connection, lines] {
        // Makes this work once; otherwise a later desk would put the same lines back over a newer
        // script.
        QObject::disconnect(*connection);
        fake::prints(lines);
    });
}

TEST(Model, EveryAssignmentNotifiesEvenWhenTheValueIsTheSame) {
    FakeDesktop desktop;
    Model m(desktop);
    Signals s(m);
    // The second call repeats the tab just set, yet it must produce its own "tab" and "changed"
    // pair. The property signal comes first and "changed" right after it, for each of the four
    // assignments.
    m.setTab(Model::Tab::check);
    m.setTab(Model::Tab::check);
    m.setJoining(false);
    m.setSealing(sealing::Ready{});
    EXPECT_EQ(s.all, QStringList({"tab", "changed", "tab", "changed", "joining", "changed", "sealing", "changed"}));
}

TEST(Model, LoadTakesTheDeskOrShowsTheFailuresSentence) {
    FakeDesktop desktop;
    Model m(desktop);
    struct Case {
        const char* name;
        QList<QByteArray> output;
        bool desk;
        std::optional<QString> trouble;
        QStringList assigned;
    };
    // The cases share one model and build on each other, so their order counts. The second clears
    // the trouble left by the first, and the third expects the desk that the second brought.
    const Case cases[] = {
        {"the first load fails with the engine's words", {errorLine("This computer's key cannot be read.")}, false,
         "This computer's key cannot be read.", {"trouble"}},
        {"a desk clears the trouble", {deskLine(true)}, true, std::nullopt, {"desk", "trouble"}},
        {"a later failure keeps the desk and says the generic sentence", {}, true, Core::nothing().words,
         {"trouble"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fake::prints(c.output);
        // A new recorder for each case, so signals from the case before are not counted.
        Signals s(m);
        bool finished = false;
        m.load([&] { finished = true; });
        ASSERT_TRUE(eventually([&] { return finished; }));
        EXPECT_EQ(m.desk().has_value(), c.desk);
        EXPECT_EQ(m.trouble(), c.trouble);
        EXPECT_EQ(s.properties(), c.assigned);
        EXPECT_EQ(fake::arguments(), QStringList({"window", "state"}));
    }
}

TEST(Model, FilesReceivedBeforeTheFirstDeskWaitForADeskThatCanCheck) {
    FakeDesktop desktop;
    Model m(desktop);
    m.setJoining(true);
    m.setTab(Model::Tab::seal);
    fake::prints({deskLine(true)});
    m.received({"/files/first.pdf"});
    // The second delivery replaces the first: the check that finally runs gets the lease and the
    // photo but not first.pdf.
    m.received({"/files/lease.pdf", "/files/photo.jpg"});
    EXPECT_FALSE(m.joining());
    EXPECT_EQ(m.tab(), Model::Tab::check);
    EXPECT_TRUE(isReady(m));
    EXPECT_EQ(fake::pid(), 0) << "no engine runs for files while there is no desk";

    load(m, false);
    EXPECT_TRUE(isReady(m)) << "a desk that cannot check leaves the files waiting";

    const QStringList later{"/files/lease.pdf", "/files/photo.jpg"};
    // Must be set up before load. The engine run for the desk prints the desk line, and its
    // arrival swaps in the check's output just before the waiting files are sent.
    onNextDesk(m, checkOutput(later));
    load(m, true);
    ASSERT_TRUE(eventually([&] { return answers(m) != nullptr; }));
    EXPECT_EQ(fake::arguments(), QStringList({"window", "check", "--"}) + later);
    EXPECT_EQ(filesOf(*answers(m)), later);
    EXPECT_FALSE(m.example());

    load(m, true);
    // The last engine run is the state request. Had the files still been waiting, this desk would
    // have started another check and its arguments would stand here.
    EXPECT_EQ(fake::arguments(), QStringList({"window", "state"})) << "the waiting files were checked once";
    EXPECT_NE(answers(m), nullptr);
}

TEST(Model, ReceivedFilesAreCheckedAtOnceOnlyWhenTheDeskAllows) {
    for (const bool canCheck : {true, false}) {
        SCOPED_TRACE(canCheck ? "can check" : "cannot check");
        FakeDesktop desktop;
        Model m(desktop);
        load(m, canCheck);
        m.setJoining(true);
        m.setTab(Model::Tab::seal);
        // Installed in both passes, so the two differ in nothing but the desk's canCheck.
        fake::prints(checkOutput({"/files/a.pdf"}));
        m.received({"/files/a.pdf"});
        EXPECT_FALSE(m.joining());
        EXPECT_EQ(m.tab(), Model::Tab::check);
        if (canCheck) {
            // Busy is set inside received itself, before any engine output is read, hence 0 of 0.
            EXPECT_TRUE(isBusy(m, 0, 0));
            ASSERT_TRUE(eventually([&] { return answers(m) != nullptr; }));
            EXPECT_EQ(fake::arguments(), QStringList({"window", "check", "--", "/files/a.pdf"}));
        } else {
            EXPECT_TRUE(isReady(m));
            EXPECT_EQ(fake::pid(), 0);
        }
    }
}

TEST(Model, ASecondCheckTerminatesTheFirstWhichNeverWrites) {
    FakeDesktop desktop;
    Model m(desktop);
    // The engine announces its file and then neither answers nor ends, so the first check is
    // certain to be in progress when the second one comes.
    fake::stalls({filesLine({"/files/first.pdf"})});
    m.check({"/files/first.pdf"}, false);
    const qint64 first = startedEngine();
    ASSERT_TRUE(eventually([&] { return isBusy(m, 0, 1); }));

    fake::prints(checkOutput({"/files/second.pdf"}));
    m.check({"/files/second.pdf"}, true);
    EXPECT_TRUE(isBusy(m, 0, 0));
    QStringList shown;
    // Connected after the second check began, so what is recorded from here on is its progress and
    // its result. A late write from the first check would be recorded too.
    QObject::connect(&m, &Model::checkingChanged, &m, [&] {
        shown << (busy(m) ? "busy" : answers(m) ? "answers" : "other");
    });
    EXPECT_TRUE(m.example());
    ASSERT_TRUE(eventually([&] { return fake::gone(first); })) << "the first engine was terminated";
    ASSERT_TRUE(eventually([&] { return answers(m) != nullptr; }));

    load(m);  // by now anything the first check could still deliver has arrived
    ASSERT_NE(answers(m), nullptr);
    EXPECT_EQ(filesOf(*answers(m)), QStringList({"/files/second.pdf"}));
    EXPECT_EQ(answers(m)->summary, "Checked.");
    // The number of progress steps is of no interest. Exactly one "answers" must be left: a second
    // one, or an "other" such as Trouble from the terminated engine, would fail here.
    shown.removeAll("busy");
    EXPECT_EQ(shown, QStringList{"answers"});
}

TEST(Model, StopDuringACheckStaysReady) {
    FakeDesktop desktop;
    Model m(desktop);
    m.stopChecking();  // nothing to stop yet
    EXPECT_TRUE(isReady(m));

    fake::stalls({filesLine({"/files/a.pdf", "/files/b.pdf"})});
    m.check({"/files/a.pdf", "/files/b.pdf"}, false);
    const qint64 engine = startedEngine();
    // Seeing 0 of 2 proves that the engine's output has reached the model, so the stop really
    // interrupts a running check.
    ASSERT_TRUE(eventually([&] { return isBusy(m, 0, 2); }));
    m.stopChecking();
    EXPECT_TRUE(isReady(m));
    ASSERT_TRUE(eventually([&] { return fake::gone(engine); }));
    // Leaves time for the end of the terminated engine to be noticed, which must turn Ready into
    // neither Trouble nor Answers.
    load(m);
    EXPECT_TRUE(isReady(m));
}

TEST(Model, ProgressFromACheckThatStoppedIsIgnored) {
    FakeDesktop desktop;
    Model m(desktop);
    const QStringList three{"/files/a.pdf", "/files/b.pdf", "/files/c.pdf"};

    // An engine that keeps announcing its list sends reports until the moment it is gone.
    fake::printsForever(filesLine(three));
    m.check(three, false);
    qint64 engine = startedEngine();
    ASSERT_TRUE(eventually([&] { return isBusy(m, 0, 3); }));
    // The second engine prints nothing, so its check has to stay at 0 of 0. If 0 of 3 appeared, it
    // could only come from the first engine's list.
    fake::stalls();
    m.check({"/files/d.pdf"}, false);
    ASSERT_TRUE(eventually([&] { return fake::gone(engine); }));
    const qint64 second = startedEngine();
    load(m);
    EXPECT_TRUE(isBusy(m, 0, 0)) << "the first check's reports do not show as the second's";
    m.stopChecking();
    ASSERT_TRUE(eventually([&] { return fake::gone(second); }));

    // The same flood of reports again, this time ended by a stop, with no newer check to take over
    // the state.
    fake::printsForever(filesLine(three));
    m.check(three, false);
    engine = startedEngine();
    ASSERT_TRUE(eventually([&] { return isBusy(m, 0, 3); }));
    m.stopChecking();
    ASSERT_TRUE(eventually([&] { return fake::gone(engine); }));
    load(m);
    EXPECT_TRUE(isReady(m));
}

TEST(Model, PracticePressedTwiceStartsTheEngineOnce) {
    FakeDesktop desktop;
    Model m(desktop);
    const QStringList examples{"/practice/lease.pdf", "/practice/lease-changed.pdf"};
    fake::prints({deskLine(true, examples)});
    // Practice first prints a desk and then checks its examples with a second engine run. The desk
    // signal is the moment to change the script between the two.
    onNextDesk(m, checkOutput(examples));
    Signals s(m);
    m.practice(true);
    // Comes while the first start is still under way and must do nothing. Otherwise "starting"
    // would appear an extra time in the list below.
    m.practice(true);
    ASSERT_TRUE(eventually([&] { return !m.starting(); }));
    // The order a successful start keeps: the desk and the cleared trouble first, then tab,
    // checking and sealing put back, then the example check going busy. "starting" ends last, so
    // whoever sees it end already finds the check running.
    EXPECT_EQ(s.properties(), QStringList({"starting", "desk", "trouble", "tab", "checking", "sealing", "example",
                                           "checking", "starting"}));
    ASSERT_TRUE(eventually([&] { return answers(m) != nullptr; }));
    EXPECT_EQ(filesOf(*answers(m)), examples);
    EXPECT_TRUE(m.example());

    load(m);  // a second practice start would have written its desk by now
    // Two desks since the recorder was made: one from the single practice start and one from the
    // load just above.
    EXPECT_EQ(s.count("desk"), 2);

    m.checkAnother();
    EXPECT_FALSE(m.example());
    EXPECT_TRUE(isReady(m));

    // Ending practice is a start of its own once the first is done, and checks nothing.
    fake::prints({deskLine(true, examples)});
    m.practice(false);
    EXPECT_TRUE(m.starting());
    ASSERT_TRUE(eventually([&] { return !m.starting(); }));
    EXPECT_EQ(fake::arguments(), QStringList({"window", "stop-practice"}));
    // The desk again names examples, but a check of them belongs to starting practice, not to
    // ending it.
    EXPECT_TRUE(isReady(m));
}

TEST(Model, PracticeThatFailsShowsTheSentenceAndKeepsTheDesk) {
    FakeDesktop desktop;
    Model m(desktop);
    // Gives the model a desk with practice off, so the checks below can tell that the failure left
    // it in place.
    load(m);
    m.setTab(Model::Tab::seal);
    fake::prints({errorLine("The practice company cannot be made here.")});
    m.practice(true);
    ASSERT_TRUE(eventually([&] { return !m.starting(); }));
    EXPECT_EQ(m.trouble(), "The practice company cannot be made here.");
    ASSERT_TRUE(m.desk().has_value());
    EXPECT_FALSE(m.desk()->practice);
    // A start that succeeds moves to the check tab; a failed one leaves the user where they were.
    EXPECT_EQ(m.tab(), Model::Tab::seal);
}

TEST(Model, OpenChecksTheFileAgainAndOpensItOnlyWhenStillGood) {
    const QString file = "/files/lease.pdf";
    struct Case {
        const char* name;
        QList<QByteArray> output;
        bool opens;
        int shownAnswers;  // in the visible check that replaces opening; 0 when it fails
    };
    // Opening needs a single good answer. In the last case both answers are good, but there are
    // two for one path, so they are shown and nothing is opened.
    const Case cases[] = {
        {"still good", checkOutput({file}), true, 0},
        {"changed since its check", checkOutput({file}, false), false, 1},
        {"the fresh check fails", {errorLine("The file cannot be read.")}, false, 0},
        {"more than one answer", checkOutput({file, "/files/lease copy.pdf"}), false, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeDesktop desktop;
        Model m(desktop);
        fake::prints(c.output);
        Signals s(m);
        // Built by hand as a good earlier result. Its ok flag is not enough to open the file: in
        // three of the four cases the fresh check decides otherwise.
        Answer verified;
        verified.file = file;
        verified.name = "lease.pdf";
        verified.status = "VERIFIED";
        verified.ok = true;
        verified.label = "Verified";
        m.open(verified);
        EXPECT_TRUE(s.all.isEmpty()) << "nothing shows while the file is checked again";
        if (c.opens) {
            ASSERT_TRUE(eventually([&] { return !desktop.opened.isEmpty(); }));
            // Waits for one more engine run, so that a stray "checking" signal or a second opening
            // would have happened before the counts are compared.
            load(m);
            EXPECT_EQ(desktop.opened, QStringList{file});
            EXPECT_EQ(s.count("checking"), 0);
            continue;
        }
        // The user sees the fresh result instead.
        ASSERT_TRUE(eventually([&] { return s.count("checking") > 0 && checkEnded(m); }));
        EXPECT_TRUE(desktop.opened.isEmpty());
        EXPECT_EQ(fake::arguments(), QStringList({"window", "check", "--", file}));
        if (c.shownAnswers == 0) {
            ASSERT_TRUE(std::holds_alternative<checking::Trouble>(m.checking()));
            EXPECT_EQ(std::get<checking::Trouble>(m.checking()).words, "The file cannot be read.");
        } else {
            ASSERT_NE(answers(m), nullptr);
            EXPECT_EQ(answers(m)->answers.size(), c.shownAnswers);
        }
    }
}

TEST(Model, JoinGivesBackTheSentenceOrTakesTheNewDesk) {
    FakeDesktop desktop;
    Model m(desktop);
    load(m);
    m.setJoining(true);
    // A half-filled form, there to show that a successful join throws it away.
    m.setSealing(sealing::Form{{"/files/a.pdf"}});

    fake::prints({errorLine("This setup line has expired.")});
    {
        Signals s(m);
        // Two levels: the outer optional tells whether the callback has run, the inner one holds
        // the sentence, or nothing when the join succeeded.
        std::optional<std::optional<QString>> given;
        m.join("tolvane:setup:abc", "Sales", [&](std::optional<QString> words) { given = words; });
        ASSERT_TRUE(eventually([&] { return given.has_value(); }));
        EXPECT_EQ(*given, "This setup line has expired.");
        // The failure goes to the caller alone. No property changes, and joining stays true so the
        // user can try again.
        EXPECT_TRUE(s.all.isEmpty());
        EXPECT_TRUE(m.joining());
        EXPECT_EQ(fake::arguments(),
                  QStringList({"window", "join", "--line", "tolvane:setup:abc", "--department", "Sales"}));
    }

    fake::prints({deskLine(true, {}, "waiting")});
    Signals s(m);
    std::optional<std::optional<QString>> given;
    m.join("tolvane:setup:abc", "Sales", [&](std::optional<QString> words) { given = words; });
    ASSERT_TRUE(eventually([&] { return given.has_value(); }));
    EXPECT_EQ(*given, std::nullopt);
    // A successful join takes the desk, closes the joining view and resets both tabs. "trouble" is
    // not among the signals, unlike when a desk is loaded.
    EXPECT_EQ(s.properties(), QStringList({"desk", "joining", "checking", "sealing"}));
    EXPECT_EQ(m.desk()->mode, "waiting");
    EXPECT_FALSE(m.joining());
    EXPECT_TRUE(std::holds_alternative<sealing::Ready>(m.sealing()));
}

TEST(Model, DroppedKeepsFileUrlsAndFollowsTheTab) {
    const QList<QUrl> mixed{QUrl("https://example.org/a.pdf"), QUrl::fromLocalFile("/files/a b.pdf"),
                            QUrl("mailto:someone@example.org"), QUrl::fromLocalFile("/files/folder")};
    // Two of the four URLs are local files. They keep their order, the space in the name stays a
    // plain space, and the folder is passed on like a file.
    const QStringList paths{"/files/a b.pdf", "/files/folder"};

    FakeDesktop desktop;
    Model m(desktop);
    fake::prints({});
    {
        Signals s(m);
        m.dropped({QUrl("https://example.org/a.pdf")});
        // With no local file left after filtering, the drop is ignored completely, rather than
        // starting an empty check.
        EXPECT_TRUE(s.all.isEmpty());
    }

    m.setTab(Model::Tab::seal);
    m.dropped(mixed);
    const auto* form = std::get_if<sealing::Form>(&m.sealing());
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->files, paths);
    // On the seal tab a drop fills in the form and runs no engine; sealing itself waits for seal.
    EXPECT_EQ(fake::pid(), 0);

    m.setTab(Model::Tab::check);
    fake::prints(checkOutput(paths));
    m.dropped(mixed);
    ASSERT_TRUE(eventually([&] { return answers(m) != nullptr; }));
    EXPECT_EQ(fake::arguments(), QStringList({"window", "check", "--"}) + paths);
}

TEST(Model, ChooseAsksThePanelByTabAndPassesTheAnswerOn) {
    FakeDesktop desktop;
    Model m(desktop);

    desktop.answer = std::nullopt;
    m.choose();
    EXPECT_TRUE(isReady(m)) << "a cancelled panel changes nothing";

    m.setTab(Model::Tab::seal);
    desktop.answer = QList<QUrl>{QUrl::fromLocalFile("/files/a.pdf")};
    m.choose();
    const auto* form = std::get_if<sealing::Form>(&m.sealing());
    ASSERT_NE(form, nullptr);
    // The form takes the paths as the panel gave them, without asking the engine.
    EXPECT_EQ(form->files, QStringList{"/files/a.pdf"});

    m.setTab(Model::Tab::check);
    fake::prints(checkOutput({"/files/folder/a.pdf"}));
    desktop.answer = QList<QUrl>{QUrl::fromLocalFile("/files/folder")};
    m.choose();
    EXPECT_TRUE(isBusy(m, 0, 0));
    ASSERT_TRUE(eventually([&] { return answers(m) != nullptr; }));
    // The folder itself is the argument. The file inside it is known from the engine's output, so
    // the model does not list folders on its own.
    EXPECT_EQ(fake::arguments(), QStringList({"window", "check", "--", "/files/folder"}));

    // The check tab lets folders be picked and the seal tab does not. The first entry is from the
    // cancelled panel, which was asked for all the same.
    const QList<std::pair<bool, QString>> panels{{true, "Check"}, {false, "Choose"}, {true, "Check"}};
    EXPECT_EQ(desktop.panels, panels);

    m.show("/files/a.pdf");
    EXPECT_EQ(desktop.shown, QStringList{"/files/a.pdf"});
}

TEST(Model, SealShowsTheRecordsOrTheSentence) {
    FakeDesktop desktop;
    Model m(desktop);
    // A seal prints one record per sealed file. Unlike a check here, it has no file list before it
    // and no closing line after it.
    const QByteArray sealed = json({{"file", "/files/a.pdf"},
                                    {"name", "a.pdf"},
                                    {"ok", true},
                                    {"out", "/files/a sealed.pdf"},
                                    {"outName", "a sealed.pdf"}});
    fake::prints({sealed});
    m.seal({"/files/a.pdf"}, QString("Lease"), "Ana", "Ben");
    EXPECT_TRUE(std::holds_alternative<sealing::Busy>(m.sealing()));
    ASSERT_TRUE(eventually([&] { return std::holds_alternative<sealing::Done>(m.sealing()); }));
    const auto& done = std::get<sealing::Done>(m.sealing());
    ASSERT_EQ(done.all.size(), 1);
    EXPECT_EQ(done.all.front().outName, "a sealed.pdf");
    // The paths stand after "--", which by convention ends the options, so a path that begins with
    // a dash is not read as one.
    EXPECT_EQ(fake::arguments(), QStringList({"window", "seal", "--made-for", "Ana", "--made-by", "Ben", "--what",
                                              "Lease", "--", "/files/a.pdf"}));

    fake::prints({errorLine("This computer may not seal.")});
    m.seal({"/files/a.pdf"}, std::nullopt, "Ana", "Ben");
    ASSERT_TRUE(eventually([&] { return std::holds_alternative<sealing::Trouble>(m.sealing()); }));
    EXPECT_EQ(std::get<sealing::Trouble>(m.sealing()).words, "This computer may not seal.");
}

TEST(Model, AThousandFilesDroppedAtOnceGoToOneCheckAndComeBackInOrder) {
    QStringList paths;
    QList<QUrl> urls;
    for (int i = 1; i <= 1000; ++i) {
        // The number is padded to four digits, so 1 becomes "page 0001 (copy).pdf". The spaces and
        // brackets would break the paths apart if they ever went through a shell unquoted.
        paths << QString("/home/someone/Documents/Scans of the lease/page %1 (copy).pdf").arg(i, 4, 10, QChar('0'));
        urls << QUrl::fromLocalFile(paths.back());
    }
    FakeDesktop desktop;
    Model m(desktop);
    m.setTab(Model::Tab::seal);
    m.dropped(urls);
    ASSERT_TRUE(std::holds_alternative<sealing::Form>(m.sealing()));
    EXPECT_EQ(std::get<sealing::Form>(m.sealing()).files, paths);

    m.setTab(Model::Tab::check);
    fake::prints(checkOutput(paths));
    int reports = 0;
    // Adds 1 for each signal that finds the model busy. The start of the check gives the first
    // one, so more than 1 means that progress was reported too.
    QObject::connect(&m, &Model::checkingChanged, &m, [&] { reports += busy(m).has_value(); });
    m.dropped(urls);
    ASSERT_TRUE(eventually([&] { return answers(m) != nullptr; }));
    EXPECT_EQ(fake::arguments(), QStringList({"window", "check", "--"}) + paths);
    EXPECT_EQ(filesOf(*answers(m)), paths);
    EXPECT_GT(reports, 1) << "progress was shown on the way";
    // One engine for the whole drop: the thousand files are not split into batches.
    EXPECT_EQ(fake::started().size(), 1);
}

TEST(Model, AFolderThatDisappearsDuringACheckEndsWithTheEnginesAnswersAndItsFilesAreNeverOpened) {
    QTemporaryDir place;
    const QString folder = place.filePath("inbox");
    const QStringList files{folder + "/a.pdf", folder + "/b.pdf", folder + "/c.pdf"};
    ASSERT_TRUE(QDir().mkpath(folder));
    for (const QString& file : files) {
        ASSERT_TRUE(QFile(file).open(QIODevice::WriteOnly));
    }
    // It lists the folder and answers for its first file, then waits until the folder is gone
    // and answers for the rest as it finds them.
    QByteArray body = "echo " + quoted(filesLine(files)) + "\necho " + quoted(answerLine(files[0], true)) +
                      "\nwhile [ -d " + quoted(folder.toUtf8()) + " ]; do sleep 0.01; done\n";
    // The first file is left out, as its answer is printed before the wait. The others are looked
    // up only after the folder has gone, so b.pdf and c.pdf both come out as missing.
    for (const QString& file : files.mid(1)) {
        body += "if [ -e " + quoted(file.toUtf8()) + " ]; then echo " + quoted(answerLine(file, true)) +
                "; else echo " + quoted(missingLine(file)) + "; fi\n";
    }
    body += "echo " + quoted(doneLine("Checked.")) + "\n";
    fake::runs(body);

    FakeDesktop desktop;
    Model m(desktop);
    m.dropped({QUrl::fromLocalFile(folder)});
    // 1 of 3 means the list and the first answer have been read, so the folder is removed while
    // the check is halfway through.
    ASSERT_TRUE(eventually([&] { return isBusy(m, 1, 3); }));
    ASSERT_TRUE(QDir(folder).removeRecursively());
    ASSERT_TRUE(eventually([&] { return answers(m) != nullptr; }));
    QStringList statuses;
    for (const Answer& answer : answers(m)->answers) {
        statuses << answer.status;
    }
    EXPECT_EQ(statuses, QStringList({"VERIFIED", "MISSING", "MISSING"}));

    // The one good answer was of a file that is gone by now: it is checked again, not opened.
    fake::prints({filesLine({files[0]}), missingLine(files[0]), doneLine("Checked.")});
    m.open(answers(m)->answers.front());
    ASSERT_TRUE(eventually([&] { return fake::arguments() == QStringList({"window", "check", "--", files[0]}); }));
    // The three earlier answers may still be in place while the new check runs, so the wait is for
    // a result with exactly one.
    ASSERT_TRUE(eventually([&] { return answers(m) && answers(m)->answers.size() == 1; }));
    EXPECT_EQ(answers(m)->answers.front().status, "MISSING");
    EXPECT_TRUE(desktop.opened.isEmpty());
}

}  // namespace
