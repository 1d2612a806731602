/*
 * Checks the Waiting page with a desk loaded into the model and an engine that echoes that same
 * desk for every call. Approval therefore never arrives, and the page keeps asking for as long as
 * it is meant to. The first tests look at texts and the clipboard; the later ones count state
 * calls while the page is shown, minimised, hidden or destroyed.
 */
#include "kit/font.h"
#include "kit/pill.h"
#include "kit/text.h"
#include "page_tests.h"
#include "setup/waiting.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

#include <gtest/gtest.h>

using namespace pages;
using namespace std::chrono_literals;

namespace {

const QByteArray waitingDesk =
    deskLine("waiting", false, {R"("key":"ZK4P-77QM-3JHD")", R"("department":"Finance")"});

// Compares the whole argument list, so a call with further arguments does not count as a load.
int loads() {
    int count = 0;
    for (const QStringList& call : calls()) {
        count += call == QStringList({"window", "state"});
    }
    return count;
}

class WaitingTest : public testing::Test {
protected:
    // The model gets its desk before the page is built, so the page has a key to show from the
    // start. The desk is put between single quotes in a shell line and so must not contain one
    // itself.
    void open(const QByteArray& desk = waitingDesk) {
        loadDesk(m, desk);
        engine("echo '" + desk + "'");
        page = std::make_unique<Waiting>(m);
        present(*page);
    }

    FakeDesktop desktop;
    Model m{desktop};
    std::unique_ptr<Waiting> page;
};

// The list compares order as well as wording: the heading and its lead, the key, the waiting
// sentence, and the note last.
TEST_F(WaitingTest, ShowsTheKeyToReadOut) {
    open(deskLine("waiting", false, {R"("key":"ZK4P-77QM-3JHD")", R"("department":"Finance")",
                                     R"("note":"The company folder cannot be reached.")"}));
    EXPECT_EQ(shownTexts(*page),
              QStringList({"Tell your IT department this key",
                           "Read it to them by phone or in person. They approve Finance with it, and this computer "
                           "finishes by itself.",
                           "ZK4P-77QM-3JHD", "Waiting for their approval. You can close this window.",
                           "The company folder cannot be reached."}));
    EXPECT_TRUE(page->key()->selectable());
    EXPECT_EQ(page->key()->look().font, Font::mono(24));
    EXPECT_EQ(buttons(*page), QStringList({"Copy the key"}));
    EXPECT_EQ(button(*page, "Copy the key")->kind(), Pill::Kind::secondary);
}

// Without a department the lead falls back to "your department", and without a key the text is
// empty.
TEST_F(WaitingTest, ADeskWithoutDepartmentIsYourDepartment) {
    open(deskLine("waiting", false));
    EXPECT_EQ(shownTexts(*page).value(1), "Read it to them by phone or in person. They approve your department "
                                          "with it, and this computer finishes by itself.");
    EXPECT_EQ(page->key()->text(), "");
}

TEST_F(WaitingTest, CopyingPutsExactlyTheKeyOnTheClipboard) {
    open();
    // Older text goes in first, so a press that copied nothing would be noticed.
    QGuiApplication::clipboard()->setText("something older");
    // The second press finds the button under its new label and must copy the key again, leaving
    // the label as it is.
    for (int press = 0; press < 2; ++press) {
        Pill* copy = button(*page, press == 0 ? "Copy the key" : "Copied");
        ASSERT_TRUE(copy);
        copy->click();
        const QMimeData* data = QGuiApplication::clipboard()->mimeData();
        ASSERT_TRUE(data);
        EXPECT_EQ(data->formats(), QStringList({"text/plain"}));
        EXPECT_EQ(data->text(), "ZK4P-77QM-3JHD");
        EXPECT_EQ(buttons(*page), QStringList({"Copied"}));
    }
}

TEST_F(WaitingTest, ItAsksForTheStateAgainWhileShownAndNeverAfterItHasGone) {
    open();
    pass(1s);
    EXPECT_EQ(loads(), 0);  // the first question comes after a wait, not on appearing
    // Two loads are needed, because the second shows that an answer starts the next wait. The
    // limit of 60 s is generous for waits of 3 s, to allow for a busy machine.
    ASSERT_TRUE(waitFor([] { return loads() >= 2; }, 60s));

    page.reset();
    const int before = loads();
    // Seven seconds would hold two full waits of 3 s, so a watch that had outlived the page would
    // show.
    pass(7s);
    EXPECT_EQ(loads(), before);
}

TEST_F(WaitingTest, AMinimisedWindowStillAsks) {
    open();
    page->showMinimized();
    // Gives the window system time to report the minimising before the count is taken, so the load
    // that follows belongs to the minimised window.
    pass(100ms);
    const int before = loads();
    EXPECT_TRUE(waitFor([&] { return loads() > before; }, 60s));
}

TEST_F(WaitingTest, AHiddenPageStopsAsking) {
    open();
    // Waits for a first load, so that the page is hidden in a watch that is known to be running.
    ASSERT_TRUE(waitFor([] { return loads() >= 1; }, 60s));
    page->hide();
    // A load that was under way may still end; after it nothing more is asked.
    pass(1s);
    const int before = loads();
    pass(7s);
    EXPECT_EQ(loads(), before);
}

}  // namespace
