/*
 * Drives the Join page against an engine played by a shell script, which answers each line and
 * each join with fixed JSON. The fixture installs the script, opens joining on the model and only
 * then builds the page. Tests put text in the editor, wait for the page's quiet time to pass, and
 * compare what is shown with the recorded engine calls. Much of what they guard is timing: one
 * reading per finished line, no late answer for an old line, and an edit that clears old results
 * at once.
 */
#include "kit/facts.h"
#include "kit/field.h"
#include "kit/input_box.h"
#include "kit/pill.h"
#include "page_tests.h"
#include "setup/join.h"

#include <QElapsedTimer>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>

#include <algorithm>

#include <gtest/gtest.h>

using namespace pages;
using namespace std::chrono_literals;

namespace {

// Answers a line with a plan whose company folder is the line itself (without its line breaks), slowly for a line that
// says "slow", and refuses a line that says "refused". Joining fails for the department "Nobody".
const QByteArray answers = R"(
case "$2" in
read-line)
  case "$4" in
  *refused*) echo '{"error":"This setup line is for another company."}'; exit 0 ;;
  *slow*) sleep 4 ;;
  esac
  share=$(printf '%s' "$4" | tr -d '\n')
  printf '{"share":"%s","department":"Finance","authority":"SHA256:7f3a","downloads":true,"autostart":true,"reachable":true}\n' "$share"
  ;;
join)
  case "$6" in
  Nobody) echo '{"error":"The company folder did not answer."}' ;;
  *) echo '{"mode":"waiting","practice":false,"canCheck":true,"canSeal":false,"key":"K1"}' ;;
  esac
  ;;
esac
)";

// Counts only readings: the second word of a call tells read-line from join. value(1) gives an
// empty string for a call with fewer words, so a short call is passed over.
int readings() {
    int count = 0;
    for (const QStringList& call : calls()) {
        count += call.value(1) == "read-line";
    }
    return count;
}

// The page under test with the scripted engine behind it, and helpers that look widgets up afresh
// each time, so they also work after a test has built a second page.
class JoinTest : public testing::Test {
protected:
    // The script has to be in place before the page can ask anything. Joining is switched on in
    // the model so that tests can see it switched off again by a join that succeeds or by going
    // back.
    JoinTest() {
        engine(answers);
        m.setJoining(true);
        page = std::make_unique<Join>(m);
        present(*page);
    }

    // Key by key, letting the page handle each key before the next one comes.
    void type(const QString& line) {
        // Sending the whole string at once would handle all keys before any other event. Taking
        // events between keys gives the page's wait a chance to run out in the middle of a line,
        // as it could with a real typist.
        for (const QChar c : line) {
            QTest::keyClicks(page->editor(), QString(c));
            QCoreApplication::processEvents();
        }
    }
    // Replaces the whole text in one step, whatever stood there before, while type() adds to it.
    void paste(const QString& line) { page->editor()->setPlainText(line); }
    Field* department() const { return page->findChild<Field*>(); }
    Facts* facts() const { return page->findChild<Facts*>(); }
    // The button is found by its label, and the label changes while a join runs. A pointer kept
    // from before a click is therefore less useful than calling this again, which picks the label
    // that fits the moment.
    Pill* setUp() const { return button(*page, busy() ? "Setting up" : "Set up this computer"); }
    bool busy() const { return button(*page, "Setting up") != nullptr; }
    // The department field stands for the whole plan. isVisibleTo asks whether the field would
    // show if the page did, so the answer does not depend on the window being on screen.
    bool planShown() const { return department()->isVisibleTo(page.get()); }
    bool waitForPlan() { return waitFor([&] { return planShown(); }); }
    // Knows just the two sentences the script can give as errors. An empty result means neither of
    // them is shown.
    QString troubleShown() const {
        const QStringList texts = shownTexts(*page);
        for (const char* sentence : {"This setup line is for another company.", "The company folder did not answer."}) {
            if (texts.contains(sentence)) {
                return sentence;
            }
        }
        return {};
    }

    // The order matters: members go in reverse, so the page is destroyed before the model it
    // refers to, and the model before its desktop.
    FakeDesktop desktop;
    Model m{desktop};
    std::unique_ptr<Join> page;
};

TEST_F(JoinTest, TheLineEditorIsReadyForThePaste) {
    QPlainTextEdit* editor = page->editor();
    EXPECT_EQ(page->focusWidget(), editor);
    EXPECT_EQ(editor->accessibleName(), "Setup line");
    EXPECT_EQ(editor->height(), 84);
    EXPECT_EQ(editor->placeholderText(), "");
    // The frame around the editor is its direct parent. It adds 8 above and 8 below, so 84 becomes
    // 100, and it shows the focus on the editor's behalf.
    auto* box = qobject_cast<InputBox*>(editor->parentWidget());
    ASSERT_TRUE(box);
    EXPECT_EQ(box->height(), 84 + 2 * 8);
    EXPECT_TRUE(box->focused());

    EXPECT_EQ(buttons(*page), QStringList({"Set up this computer", "Back"}));
    EXPECT_FALSE(setUp()->isEnabled());
    EXPECT_FALSE(department()->isVisibleTo(page.get()));
}

TEST_F(JoinTest, TypingALineAsksTheEngineOnceItIsStill) {
    type("corvell://acme/finance");
    EXPECT_EQ(readings(), 0);
    ASSERT_TRUE(waitForPlan());
    // The extra second would let a second, unwanted reading show up. The 22 keys must lead to one
    // call in all, which holds the complete line.
    pass(1s);
    ASSERT_EQ(calls().size(), 1);
    EXPECT_EQ(calls().first(), QStringList({"window", "read-line", "--line", "corvell://acme/finance"}));
    EXPECT_TRUE(shownTexts(*page).contains("corvell://acme/finance"));
}

// Four keys about 150 ms apart put the final check some 600 ms after the first key but only 150 ms
// after the last. A wait that ran on from the first key would have ended by then; one that starts
// again with each key has not.
TEST_F(JoinTest, EachKeystrokeStartsTheWaitAgain) {
    QElapsedTimer sinceLastKey;
    qint64 longestStill = 0;
    for (const QChar c : QString("acme")) {
        // The timer is not valid until the first key has started it, so there is no gap to measure
        // before that key.
        if (sinceLastKey.isValid()) {
            longestStill = std::max(longestStill, sinceLastKey.elapsed());
        }
        type(QString(c));
        sinceLastKey.start();
        pass(150ms);
    }
    // The last gap has no following key to measure it, so it is taken here, before the check that
    // nothing was read.
    longestStill = std::max(longestStill, sinceLastKey.elapsed());
    // If a gap reached 350 ms, the page may rightly have read an unfinished line, and a reading
    // would prove nothing. The test is then skipped rather than failed.
    if (longestStill >= 350) {
        GTEST_SKIP() << "the machine was too busy to type faster than the wait";
    }
    // Well over the wait since the first key, yet not since the last one.
    EXPECT_EQ(readings(), 0);
    ASSERT_TRUE(waitFor([] { return readings() == 1; }));
    EXPECT_GE(sinceLastKey.elapsed(), 350);
    // Leaves time for a second reading of the same line, which must not come.
    pass(500ms);
    EXPECT_EQ(readings(), 1);
}

// Spaces, a line break and a tab each change the text, so the wait does run; the second of passing
// time is there to show that its end leads to no reading.
TEST_F(JoinTest, ALineOfWhiteSpaceAsksNothing) {
    type("  ");
    QTest::keyClick(page->editor(), Qt::Key_Return);
    type("\t ");
    pass(1s);
    EXPECT_EQ(readings(), 0);
    EXPECT_FALSE(setUp()->isEnabled());
}

// Both the leading spaces and the final line break must reach the engine. The script itself drops
// line breaks before it puts the line into its JSON, where a raw one inside a string would be
// invalid.
TEST_F(JoinTest, TheLineGoesToTheEngineUntrimmed) {
    paste("  acme line \n");
    ASSERT_TRUE(waitForPlan());
    EXPECT_EQ(calls().first(), QStringList({"window", "read-line", "--line", "  acme line \n"}));
}

TEST_F(JoinTest, ASlowAnswerForAnOldLineNeverReplacesTheNewOne) {
    paste("slow line");
    // The slow reading must really have started before the new line arrives. Otherwise the paste
    // would only restart the wait, and there would be no old answer to drop.
    ASSERT_TRUE(waitFor([] { return readings() == 1; }));
    paste("fast line");
    ASSERT_TRUE(waitForPlan());
    // Long enough for the slow engine to have answered, had it not been stopped.
    pass(5s);
    // The script uses the line as the company folder, so the value in the first row tells which
    // line the shown plan came from.
    EXPECT_EQ(facts()->shown().value(0).value(1), "fast line");
    EXPECT_EQ(readings(), 2);
}

TEST_F(JoinTest, ThePlanFillsTheDepartmentOnlyWhenNothingWasTyped) {
    const struct {
        QString typed, department;
        bool enabled;
    } cases[] = {
        {"", "Finance", true},
        {"Sales", "Sales", true},
        {" ", " ", false},  // a space counts as typed, yet it is blank
    };
    for (const auto& c : cases) {
        // A new page for each case, because a department filled in by one plan stays in the field
        // and would count as typed for the next.
        page = std::make_unique<Join>(m);
        present(*page);
        // Set before the paste, while the field is still hidden, so the arriving plan finds it
        // already filled or empty.
        department()->setText(c.typed);
        paste("acme");
        ASSERT_TRUE(waitForPlan());
        EXPECT_EQ(department()->text(), c.department) << c.typed.toStdString();
        EXPECT_EQ(setUp()->isEnabled(), c.enabled) << c.typed.toStdString();
    }
}

// Needs no page, since both functions work from the plan alone. The second row shows that an
// unreachable folder changes the folder text but not the sentence; the last row fixes the order of
// the two additions.
TEST(JoinFacts, TheFolderAndTheSentenceSayWhatThePlanAdds) {
    const QString base = "This makes your department's key on this computer and adds two folders to your home folder, "
                         "one that seals what you put in it and one that checks what arrives.";
    const struct {
        bool reachable, downloads, autostart;
        QString folder, sentence;
    } cases[] = {
        {true, false, false, "/Volumes/Acme", base},
        {false, false, false, "/Volumes/Acme (cannot be reached right now)", base},
        {true, true, false, "/Volumes/Acme", base + " Sealed files in Downloads are checked as well."},
        {true, false, true, "/Volumes/Acme", base + " Both start by themselves when you sign in."},
        {true, true, true, "/Volumes/Acme",
         base + " Sealed files in Downloads are checked as well. Both start by themselves when you sign in."},
    };
    for (const auto& c : cases) {
        // Plan takes its flags in another order than the table: reachable comes first in a row but
        // last here. All are bool, so a mix-up would compile.
        Plan plan{"/Volumes/Acme", "Finance", "SHA256:7f3a", c.downloads, c.autostart, c.reachable};
        EXPECT_EQ(companyFolder(plan), c.folder);
        EXPECT_EQ(joinSentence(plan), c.sentence);
    }
}

TEST_F(JoinTest, APlanShowsTheDepartmentTheFactsAndTheSentence) {
    paste("acme");
    ASSERT_TRUE(waitForPlan());
    // The department is not among the facts, because it has its own field where it can be changed.
    EXPECT_EQ(facts()->shown(), Rows({{"Company folder", "acme"}, {"Fingerprint", "SHA256:7f3a"}}));
    EXPECT_TRUE(shownTexts(*page).contains(
        joinSentence({"acme", "Finance", "SHA256:7f3a", true, true, true})));
    EXPECT_TRUE(setUp()->isEnabled());
}

TEST_F(JoinTest, ARefusedLineShowsTheEnginesSentenceAndAnEditClearsIt) {
    paste("refused line");
    ASSERT_TRUE(waitFor([&] { return !troubleShown().isEmpty(); }));
    EXPECT_EQ(troubleShown(), "This setup line is for another company.");
    EXPECT_FALSE(planShown());
    EXPECT_FALSE(setUp()->isEnabled());

    // There is no wait after the key: the edit itself must clear the trouble. The line still
    // contains "refused", so it would be refused again, but only once it has been still and read
    // anew.
    type("x");
    EXPECT_EQ(troubleShown(), "");
}

TEST_F(JoinTest, EditingTheLineHidesThePlanAtOnce) {
    paste("acme");
    ASSERT_TRUE(waitForPlan());
    // Checked right after the key as well, since a plan for the old text must not stay open to Set
    // up while the new text is unread.
    type("x");
    EXPECT_FALSE(planShown());
    EXPECT_FALSE(facts()->isVisibleTo(page.get()));
    EXPECT_FALSE(setUp()->isEnabled());
    // What was filled in stays for the next plan.
    EXPECT_EQ(department()->text(), "Finance");
}

TEST_F(JoinTest, ARefusedJoinShowsWhyAndALaterJoinClearsIt) {
    paste("acme");
    ASSERT_TRUE(waitForPlan());
    // The script refuses by department, not by line, so the reading succeeds and only the join
    // fails.
    department()->setText("Nobody");
    setUp()->click();
    // Looked at without waiting, so the page must turn busy within the click itself; that also
    // keeps a second click from starting another join.
    EXPECT_TRUE(busy());
    EXPECT_FALSE(setUp()->isEnabled());
    ASSERT_TRUE(waitFor([&] { return !busy(); }));
    EXPECT_EQ(troubleShown(), "The company folder did not answer.");
    // A failed join keeps the plan and leaves joining on, so the person can correct the department
    // and press again without pasting the line anew.
    EXPECT_TRUE(setUp()->isEnabled());
    EXPECT_TRUE(m.joining());

    department()->setText("Finance");
    setUp()->click();
    ASSERT_TRUE(waitFor([&] { return !m.joining(); }));
    EXPECT_EQ(calls().last(), QStringList({"window", "join", "--line", "acme", "--department", "Finance"}));
    EXPECT_EQ(troubleShown(), "");
    // The desk in the model comes from the join's own answer, whose mode is "waiting".
    EXPECT_EQ(m.desk()->mode, "waiting");
}

TEST_F(JoinTest, ThePageMayGoWhileJoiningRuns) {
    paste("acme");
    ASSERT_TRUE(waitForPlan());
    setUp()->click();
    // Destroys the page with the join still running. The join must finish in the model all the
    // same, and its answer must not reach for the page that has gone.
    page.reset();
    EXPECT_TRUE(waitFor([&] { return !m.joining(); }));
}

TEST_F(JoinTest, EscapeGoesBack) {
    type("acme");
    QTest::keyClick(page->editor(), Qt::Key_Escape);
    EXPECT_FALSE(m.joining());

    // Going back has switched joining off, so it is switched on again to try the second way, the
    // Back button, on the same page.
    m.setJoining(true);
    button(*page, "Back")->click();
    EXPECT_FALSE(m.joining());
}

}  // namespace
