/*
 * Checks the start page in a real, active window: first its texts and the exact gaps between its
 * parts, then what Return does. The second test holds the engine's answer back, so the page can be
 * examined while the practice company is still starting.
 */
#include "kit/heading.h"
#include "kit/panel.h"
#include "kit/pill.h"
#include "kit/quiet.h"
#include "kit/text.h"
#include "screen_world.h"
#include "start/start.h"

#include <QApplication>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

using namespace screens_test;

namespace {

// The start page of a new Mac, in an active window as wide as the page column at its least.
struct Page {
    FakeDesktop desktop;
    Model m{desktop};
    // Declared after the model, so the window and the page inside it are destroyed before the
    // model the page refers to.
    QWidget window;
    Start* start = nullptr;

    // The desk is loaded before the page is built. The window must then be active, since a default
    // button takes Return only in an active window.
    Page() {
        load(m, desk("new"));
        auto* column = new QVBoxLayout(&window);
        column->setContentsMargins(0, 0, 0, 0);
        start = new Start(m);
        column->addWidget(start, 0, Qt::AlignTop);
        window.resize(576, 700);
        window.show();
        QApplication::setActiveWindow(&window);
        EXPECT_TRUE(QTest::qWaitForWindowActive(&window, 60'000));
        settle();
    }
};

// Gives the first row below the widget, not its last row, so subtracting it from the next widget's
// top gives the true gap: a widget at 28 with height 20 ends at 48, and one starting at 56 is 8
// away.
int bottom(const QWidget* w, const QWidget* in) { return w->mapTo(in, QPoint(0, w->height())).y(); }
int top(const QWidget* w, const QWidget* in) { return w->mapTo(in, QPoint()).y(); }

}  // namespace

TEST(Start, ShowsItsTextsWithTheirSpacing) {
    Page page;
    EXPECT_EQ(texts(*page.start),
              QStringList({"Know who made a file, and whether anyone changed it",
                           "Tolvane checks files before you open them and seals the ones you send. Your files stay "
                           "on this computer. There is no account and it works with no internet.",
                           "See it work first",
                           "Open a practice company with three copies of one lease: one sealed, one changed "
                           "afterwards and one that lost its seal."}));
    EXPECT_EQ(pills(*page.start), QStringList{"Show me"});

    auto* heading = page.start->findChild<Heading*>();
    auto* panel = page.start->findChild<Panel*>();
    auto* title = find<Text>(*panel, "See it work first");
    const QList<Text*> inPanel = shown<Text>(*panel);
    // The panel holds the title first and the description after it, so the last text is the
    // description.
    Text* words = inPanel.last();
    Pill* show = page.start->practice();
    auto* setup = find<Quiet>(*page.start, "I have a setup line from my company");
    ASSERT_NE(setup, nullptr);

    EXPECT_EQ(title->pos(), QPoint(28, 28));
    EXPECT_EQ(top(words, panel) - bottom(title, panel), 8);
    EXPECT_EQ(words->x(), 28);
    EXPECT_EQ(top(show, panel) - bottom(words, panel), 22);
    EXPECT_EQ(show->x(), 28);
    // The panel's padding of 28 must hold below the button too, as it does above and to the left
    // of the title.
    EXPECT_EQ(panel->height() - bottom(show, panel), 28);
    EXPECT_EQ(panel->width(), 576);
    EXPECT_EQ(top(panel, page.start) - bottom(heading, page.start), 28);
    EXPECT_EQ(top(setup, page.start) - bottom(panel, page.start), 28);
    // Its text lines up with the panel's edge: the quiet padding of 12 moved out to the left.
    EXPECT_EQ(setup->x(), -12);
}

TEST(Start, ReturnOpensThePracticeCompanyOnceAndTheSetupLineStaysAvailable) {
    Page page;
    // Has to come before the key. An engine that answered at once could end the starting state
    // before the checks below see it.
    fake::stalls();
    // The key goes to the window rather than the button, which shows that Return works through the
    // default button.
    QTest::keyClick(&page.window, Qt::Key_Return);
    EXPECT_TRUE(page.m.starting());
    waitFor([] { return fake::started().size() == 1; });
    EXPECT_EQ(fake::arguments(), QStringList({"window", "practice"}));
    Pill* show = page.start->practice();
    EXPECT_EQ(show->text(), "Getting it ready");
    EXPECT_FALSE(show->isEnabled());
    // The longer label and the disabled state must not change the button's height.
    EXPECT_EQ(show->height(), 44);

    // Neither Return nor a click can press it again while it is getting ready.
    QTest::keyClick(&page.window, Qt::Key_Return);
    QTest::mouseClick(show, Qt::LeftButton);
    settle();
    // Still one start in all: the key and the click after it added none.
    EXPECT_EQ(fake::started().size(), 1);

    // The other way stays open while the practice company is being prepared, so nobody has to wait
    // for it to finish.
    find<Quiet>(*page.start, "I have a setup line from my company")->click();
    EXPECT_TRUE(page.m.joining());
}
