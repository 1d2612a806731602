/*
 * Drives the check page through a fake desktop and scripted engine lines, then reads back the
 * texts, buttons, rows and keyboard focus that result. Page shows the check at the full size of a
 * plain window, while ScrolledPage puts it in a scroll area, where a long list has rows only near
 * the view. A test feeds the model with check or checkBusy and lets events settle before it looks,
 * since rows and layout follow the model with a delay. Row widgets come and go as the list
 * scrolls, so the tests look them up again by file after each move. Busy and DropPanel are also
 * tested on their own, by geometry and by painted pixels.
 */
#include "check/check.h"
#include "check/row.h"
#include "kit/busy.h"
#include "kit/card.h"
#include "kit/drop_panel.h"
#include "kit/lazy_column.h"
#include "kit/palette.h"
#include "kit/pill.h"
#include "kit/text.h"
#include "kit/trouble2.h"
#include "screen_world.h"

#include <QApplication>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

using namespace screens_test;

namespace {

// The raw string is one more JSON member with its leading comma, so it can follow the members
// already in the desk line.
const QByteArray noted = desk("ready", false, true, R"(,"note":"Ask Legal before you open contracts.")");
// Has to match the text inside `noted` word for word, because the tests look for it among the
// page's whole texts.
const QString note = "Ask Legal before you open contracts.";

// The check page in a window as wide as the page column of a window at its minimum size.
struct Page {
    // The order of these members matters: they are destroyed from last to first, so the window
    // goes with the check page in it while the model and the desktop that the page uses still
    // exist.
    FakeDesktop desktop;
    Model m{desktop};
    QWidget window;
    Check* check = nullptr;

    // Loads the desk before the check page is made, so the page is built from a model that is
    // already filled; ScrolledPage does it the other way round.
    explicit Page(const QByteArray& deskLine = desk("ready")) {
        load(m, deskLine);
        auto* column = new QVBoxLayout(&window);
        column->setContentsMargins(0, 0, 0, 0);
        check = new Check(m);
        column->addWidget(check);
        // The Busy test counts on this width of 576: it takes the panel's padding off it to get
        // the length of the bar's track.
        window.resize(576, 1400);
        window.show();
        QApplication::setActiveWindow(&window);
        // Shortcuts and key presses reach only an active window, so the Ctrl+O test would press
        // into nothing without this wait. It returns as soon as the window is active; the 60
        // seconds are only the upper limit.
        EXPECT_TRUE(QTest::qWaitForWindowActive(&window, 60'000));
        settle();
    }
};

// The engine's line for a file that did not pass, the counterpart of `good`.
QByteArray failed(const QString& file) {
    return answer(file, "CHANGED", "Changed", "It was changed after it was sealed.");
}

// Two files are the fewest that give a list of rows, as one answer gets a page of its own without
// rows. `example` changes the texts around the list, while the answers stay the same.
void severalChecked(Model& m, bool example) {
    check(m, {"/h/a.pdf", "/h/b.pdf"},
          {files({"/h/a.pdf", "/h/b.pdf"}), good("/h/a.pdf"), failed("/h/b.pdf"), done("1 of 2 files is as it was sealed")},
          example);
}

}  // namespace

TEST(CheckPage, ShowsTheTextsAndButtonsOfEachState) {
    const struct {
        const char* what;
        QByteArray desk;
        // Takes the page from ready to the state under test. It runs after the page is on screen,
        // so the test covers the change of state and not just a page built in that state.
        std::function<void(Model&)> into;
        QStringList shown;
        QStringList absent;
        QStringList buttons;
        // Counts Row widgets, so it is 0 for exactly one answer too, which is shown without a row.
        int rows;
    } table[] = {
        {"ready", desk("ready"), [](Model&) {},
         {"Check a file before you open it", "See who sealed it and whether anything changed since.", "Drop files here",
          "Any kind of file, or a whole folder."},
         {note},
         {"Choose files"},
         0},
        {"ready with a note", noted, [](Model&) {},
         {"Check a file before you open it", note, "Drop files here"},
         {},
         {"Choose files"},
         0},
        {"busy", noted, [](Model& m) { checkBusy(m, {"/h/a.pdf"}, {}, 0, 0); },
         {"Checking", "The file is read on this computer and goes nowhere.", "Reading the file"},
         {note},
         {"Stop"},
         0},
        {"trouble", noted,
         [](Model& m) { check(m, {"/h/a.pdf"}, {R"({"error":"The check could not read its own settings."})"}); },
         {"Nothing was confirmed", "The check could not run.", "The check could not read its own settings."},
         {note},
         {"Try again"},
         0},
        {"the practice examples", noted, [](Model& m) { severalChecked(m, true); },
         {"Three copies of one lease",
          "One is as it was sealed. One had its rent changed afterwards. One was saved again and lost its seal. "
          "Click a file to see why."},
         {note, "1 of 2 files is as it was sealed"},
         {"Try your own file"},
         2},
        {"several answers", noted, [](Model& m) { severalChecked(m, false); },
         {"1 of 2 files is as it was sealed", "Click a file to see why.", note},
         {"Three copies of one lease"},
         {"Check more files"},
         2},
        {"exactly one answer", noted,
         [](Model& m) { check(m, {"/h/a.pdf"}, {files({"/h/a.pdf"}), good("/h/a.pdf"), done("1 file checked")}); },
         {"Verified", "a.pdf"},
         {note, "1 file checked", "Click a file to see why."},
         {"Open the file", "Check another file"},
         0},
    };
    for (const auto& row : table) {
        SCOPED_TRACE(row.what);
        Page page(row.desk);
        row.into(page.m);
        settle();
        const QStringList shownTexts = texts(*page.check);
        for (const QString& text : row.shown) {
            EXPECT_TRUE(shownTexts.contains(text)) << text.toStdString();
        }
        for (const QString& text : row.absent) {
            EXPECT_FALSE(shownTexts.contains(text)) << text.toStdString();
        }
        // Compares the whole list in order, so an extra, missing or misplaced button fails as
        // well.
        EXPECT_EQ(pills(*page.check), row.buttons);
        EXPECT_EQ(shown<Row>(*page.check).size(), row.rows);
        // A trouble box has to be there exactly when one of its two possible messages is: the
        // engine's error or the desk's note. "several answers" shows the note and so needs a box;
        // "busy" hides the note and must have none.
        EXPECT_EQ(!shown<Trouble2>(*page.check).isEmpty(),
                  shownTexts.contains("The check could not read its own settings.") || shownTexts.contains(note));

        // The last button of every other state leads back to ready.
        if (row.buttons != QStringList{"Choose files"}) {
            fake::stalls();
            find<Pill>(*page.check, row.buttons.last())->click();
            settle();
            EXPECT_TRUE(std::holds_alternative<checking::Ready>(page.m.checking()));
            // The practice flag has to go too, which counts for the table row that set it.
            EXPECT_FALSE(page.m.example());
            EXPECT_EQ(pills(*page.check), QStringList{"Choose files"});
        }
    }
}

TEST(CheckPage, TheNoteSitsBetweenTheHeadingAndTheDropPanel) {
    Page page(noted);
    auto* trouble = find<Text>(*page.check, note);
    auto* heading = find<Text>(*page.check, "See who sealed it and whether anything changed since.");
    auto* drop = page.check->findChild<DropPanel*>();
    // The three widgets may have different parents, so their own y values cannot be compared;
    // mapped to the page they can.
    const auto top = [&](QWidget* w) { return w->mapTo(page.check, QPoint()).y(); };
    EXPECT_LT(top(heading), top(trouble));
    EXPECT_LT(top(trouble), top(drop));
}

// Each press adds one entry to the fake desktop's panels, so the count after a press tells whether
// the shortcut worked in that state.
TEST(CheckPage, CtrlOChoosesFilesWhateverTheCheckTabShows) {
    Page page;
    QTest::keyClick(&page.window, Qt::Key_O, Qt::ControlModifier);
    ASSERT_EQ(page.desktop.panels.size(), 1);
    EXPECT_TRUE(page.desktop.panels[0].folders);
    EXPECT_EQ(page.desktop.panels[0].confirm, "Check");

    checkBusy(page.m, {"/h/a.pdf"}, {}, 0, 0);
    QTest::keyClick(&page.window, Qt::Key_O, Qt::ControlModifier);
    EXPECT_EQ(page.desktop.panels.size(), 2) << "while busy";
    // Ends the check that checkBusy left running, so that the next one starts from rest.
    page.m.stopChecking();
    check(page.m, {"/h/a.pdf"}, {files({"/h/a.pdf"}), good("/h/a.pdf"), done("1 file checked")});
    QTest::keyClick(&page.window, Qt::Key_O, Qt::ControlModifier);
    EXPECT_EQ(page.desktop.panels.size(), 3) << "over one answer";
    check(page.m, {"/h/a.pdf"}, {R"({"error":"The check stopped."})"});
    QTest::keyClick(&page.window, Qt::Key_O, Qt::ControlModifier);
    EXPECT_EQ(page.desktop.panels.size(), 4) << "over a failed check";

    // Chosen files are checked at once, even over the answers of the last check.
    check(page.m, {"/h/a.pdf", "/h/c.pdf"},
          {files({"/h/a.pdf", "/h/c.pdf"}), good("/h/a.pdf"), good("/h/c.pdf"), done("2 files checked")});
    // From here the panel hands back a file, so the next press does more than open the panel: it
    // has to start a check.
    page.desktop.chosen = QList<QUrl>{QUrl::fromLocalFile("/h/b.pdf")};
    // With the engine stalled the new check cannot finish, so the busy state is still there to be
    // seen after the key press.
    fake::stalls();
    QTest::keyClick(&page.window, Qt::Key_O, Qt::ControlModifier);
    EXPECT_EQ(page.desktop.panels.size(), 5);
    EXPECT_TRUE(std::holds_alternative<checking::Busy>(page.m.checking()));
    page.m.stopChecking();
}

namespace {

// The width of the dark fill of a progress bar, read from its pixels along its middle line.
qreal paintedFill(QWidget& bar) {
    const QImage image = shot(bar);
    const int y = image.height() / 2;
    // Halfway between the red of the fill and the red of the track. A pixel darker than that
    // counts as fill, so a blended pixel at the fill's end may go either way, which is why the
    // test allows 1.5 pixels.
    const int middle = (Palette::ink().red() + Palette::soft().red()) / 2;
    int dark = 0;
    for (int x = 0; x < image.width(); ++x) {
        dark += image.pixelColor(x, y).red() < middle ? 1 : 0;
    }
    return dark;
}

}  // namespace

TEST(Busy, SaysHowFarTheCheckIsAndFillsItsBarToMatch) {
    const struct {
        int done, total;
        const char* words;
        // The share of the track to fill, or nothing where no share is shown, which is so for a
        // total of 0 or 1.
        std::optional<qreal> part;
    } table[] = {
        {0, 0, "Reading the file", std::nullopt}, {0, 1, "Reading the file", std::nullopt},
        {1, 1, "Reading the file", std::nullopt}, {0, 5, "0 of 5 done", 0.0},
        {3, 10, "3 of 10 done", 0.3},              {5, 5, "5 of 5 done", 1.0},
    };
    for (const auto& row : table) {
        SCOPED_TRACE(row.words + std::string(" ") + std::to_string(row.done));
        Page page;
        QStringList paths;
        QList<QByteArray> lines;
        for (int i = 0; i < row.total; ++i) {
            paths.append(QString("/h/%1.pdf").arg(i));
        }
        if (row.total > 0) {
            lines.append(files(paths));
        }
        // Only the first `done` files get an answer, and no closing line follows, so the check
        // stays under way at that count.
        for (int i = 0; i < row.done; ++i) {
            lines.append(good(paths[i]));
        }
        checkBusy(page.m, paths.isEmpty() ? QStringList{"/h/a.pdf"} : paths, lines, row.done, row.total);
        Busy* busy = page.check->busy();
        ASSERT_NE(busy, nullptr);
        EXPECT_EQ(busy->words()->text(), row.words);
        // The panel's padding of 28 on each side of the 576 column.
        EXPECT_EQ(busy->track(), 576 - 2 * 28);
        EXPECT_EQ(busy->bar()->height(), 10);
        // The track is 520 long. 3 of 10 gives 156, an unknown share takes 0.08 and gives 41.6,
        // and 0 of 5 would give 0 but is held at the least fill of 10.
        const qreal expected = std::max<qreal>(10, busy->track() * row.part.value_or(0.08));
        EXPECT_NEAR(busy->fill(), expected, 0.01);
        EXPECT_NEAR(paintedFill(*busy->bar()), expected, 1.5);
        page.m.stopChecking();
    }
}

TEST(Busy, ShowsAStopButtonOnlyWhenItCanStop) {
    Busy still("Working");
    showAt(still, 400);
    // Without a callback no button is made at all, so callers have to expect null here.
    EXPECT_EQ(still.stop(), nullptr);
    EXPECT_TRUE(pills(still).isEmpty());

    // Declared before the widget whose callback refers to it, so it outlives that widget.
    int stops = 0;
    Busy stoppable("Working", 0.5, [&] { ++stops; });
    showAt(stoppable, 400);
    ASSERT_NE(stoppable.stop(), nullptr);
    EXPECT_EQ(stoppable.stop()->kind(), Pill::Kind::secondary);
    stoppable.stop()->click();
    EXPECT_EQ(stops, 1);
}

TEST(DropPanel, IsAtLeast250HighAndGrowsWhenItsWordsWrap) {
    // On a page far taller than the card, as the page of a tall window is.
    QWidget page;
    auto* stack = new QVBoxLayout(&page);
    stack->setContentsMargins(0, 0, 0, 0);
    auto* short_ = new DropPanel("Drop files here", "Any kind of file, or a whole folder.", "Choose files", [] {});
    stack->addWidget(short_);
    // The stretch takes up the spare height of the page, so each card keeps the height it asks
    // for.
    stack->addStretch();
    showAt(page, 576, 1400);
    EXPECT_EQ(short_->height(), 250);
    EXPECT_EQ(short_->button()->kind(), Pill::Kind::main);
    // The stack sits in the middle of the card.
    auto* title = find<Text>(*short_, "Drop files here");
    // The space above the title equals the space below the button. QRect's bottom is the last row
    // inside the rectangle, hence the extra 1 taken off.
    EXPECT_NEAR(title->y(), short_->height() - short_->button()->geometry().bottom() - 1, 1);

    const QString many = QString("Any kind of file, or a whole folder, and many more words than fit. ").repeated(6);
    auto* tall = new DropPanel("Drop files here", many, "Choose files", [] {});
    // Index 1 puts the tall card after the short one and before the stretch, which has to stay
    // last.
    stack->insertWidget(1, tall);
    showAt(page, 320, 1400);
    EXPECT_GT(tall->height(), 250);
    auto* words = find<Text>(*tall, many);
    ASSERT_NE(words, nullptr);
    EXPECT_EQ(words->shown(), many);
    // The words have just the height that wrapping at this width needs: nothing is cut off and no
    // slack is added.
    EXPECT_EQ(words->height(), words->heightForWidth(words->width()));
    // The card ends 40 below its button, however tall the page.
    EXPECT_EQ(tall->height() - tall->button()->geometry().bottom() - 1, 40);
}

namespace {

// The check page in a scrolling window, as the main window shows it.
struct ScrolledPage {
    // As in Page, the model outlives the window. The check page is made while the members are
    // initialised, before the constructor's body loads the desk, so here it has to take the desk
    // up from a later change of the model.
    FakeDesktop desktop;
    Model m{desktop};
    QScrollArea window;
    Check* check = new Check(m);

    ScrolledPage() {
        load(m, desk("ready"));
        window.setWidgetResizable(true);
        // The scroll area takes ownership of the page and deletes it along with itself.
        window.setWidget(check);
        window.resize(576, 900);
        window.show();
        QApplication::setActiveWindow(&window);
        EXPECT_TRUE(QTest::qWaitForWindowActive(&window, 60'000));
        settle();
    }

    // Where `w` is in the window's view.
    QRect inView(const QWidget* w) const {
        // Cut to the viewport, so a widget out of view gives an empty rectangle, and one wholly in
        // view gives its full size. The tests use both results.
        return QRect(w->mapTo(window.viewport(), QPoint()), w->size()) & window.viewport()->rect();
    }
    QScrollBar* scroll() const { return window.verticalScrollBar(); }
};

// The engine's whole output for a check of `count` files: the list of files, one answer for each
// in the same order, and the closing line.
struct LongCheck {
    QStringList paths;
    QList<QByteArray> lines;

    explicit LongCheck(int count) {
        for (int i = 0; i < count; ++i) {
            // Padded to five digits, so 7 becomes "/h/00007.pdf".
            paths.append(QString("/h/%1.pdf").arg(i, 5, 10, QChar('0')));
        }
        lines.append(files(paths));
        for (const QString& path : paths) {
            // Every tenth file fails, such as 00007 and 00017, so the rows of a long list carry
            // both kinds of answer.
            lines.append(path.endsWith("7.pdf") ? failed(path) : good(path));
        }
        lines.append(done("Most files are as they were sealed"));
    }
};

// The rows that exist are a run of the list in its order, each in its own place, and together
// they cover all of the view the list takes. A row out of view that holds the keyboard focus
// stays as well.
void expectRowsInOrder(const ScrolledPage& page, const QStringList& paths) {
    QList<Row*> rows = page.check->rows();
    // A focused row kept out of view would break the run of neighbours that the checks below count
    // on, so it is left out.
    rows.removeIf([&](const Row* row) {
        return row->isAncestorOf(QApplication::focusWidget()) && page.inView(row).isEmpty();
    });
    ASSERT_FALSE(rows.isEmpty());
    // Everything is counted from the first existing row: if it shows file 500, the row at `i` has
    // to show file 500 + i and lie at that place in the list.
    const qsizetype first = paths.indexOf(rows.first()->answer().file);
    LazyColumn* list = page.check->list();
    for (qsizetype i = 0; i < rows.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(rows[i]->answer().file, paths[first + i]);
        EXPECT_EQ(rows[i]->geometry(), list->place(first + i));
        EXPECT_TRUE(rows[i]->isVisible());
    }
    const auto top = [&](const QWidget* w) { return w->mapTo(page.window.viewport(), QPoint()).y(); };
    const QRect listInView = page.inView(list);
    // Rows may reach beyond the view at either end, but must not leave a bare strip of the list
    // inside it.
    EXPECT_LE(top(rows.first()), listInView.top());
    EXPECT_GE(top(rows.last()) + rows.last()->height(), listInView.bottom());
}

}  // namespace

TEST(CheckPage, ALongListHasRowsOnlyForWhatIsInViewInTheListsOrder) {
    ScrolledPage page;
    const LongCheck list(20000);
    check(page.m, list.paths, list.lines);
    settle();
    EXPECT_EQ(texts(*page.check).first(), "Most files are as they were sealed");
    expectRowsInOrder(page, list.paths);
    EXPECT_EQ(page.check->rows().first()->answer().file, list.paths.first());
    // A view 900 high holds about 11 rows of 82 each, so 40 leaves room for spare rows but none
    // for a list that makes them all. findChildren counts hidden rows too.
    EXPECT_LT(page.check->findChildren<Row*>().size(), 40);
    // The list is as tall as its rows, 72 high and 10 apart.
    EXPECT_EQ(page.check->list()->height(), 20000 * 82 - 10);

    // Halfway and at the end: other rows, in order, and the last ones with the button below.
    page.scroll()->setValue(page.scroll()->maximum() / 2);
    settle();
    expectRowsInOrder(page, list.paths);
    page.scroll()->setValue(page.scroll()->maximum());
    settle();
    expectRowsInOrder(page, list.paths);
    EXPECT_EQ(page.check->rows().last()->answer().file, list.paths.last());
    Pill* more = find<Pill>(*page.check, "Check more files");
    ASSERT_NE(more, nullptr);
    EXPECT_EQ(page.inView(more).size(), more->size());
    EXPECT_LT(page.check->findChildren<Row*>().size(), 40);

    // What a screen reader finds: the rows in view, each with its name, line and label.
    Row* last = page.check->rowOf(list.paths.last());
    ASSERT_NE(last, nullptr);
    // Name, line and label are joined by commas, and the line keeps its own full stop, hence the
    // ".," in the middle.
    EXPECT_EQ(last->card()->accessibleName(), "19999.pdf, Sealed by Legal, and nothing changed since., Verified");
}

// The open row's widget goes away when it is scrolled out of view, so being open has to be
// remembered outside the row and given back when the file returns.
TEST(CheckPage, ARowOfALongListStaysOpenWhileItScrollsAwayAndTheDeskChanges) {
    ScrolledPage page;
    const LongCheck list(5000);
    check(page.m, list.paths, list.lines);
    settle();
    const QString file = list.paths[3];
    page.check->rowOf(file)->card()->click();
    // Open once its explanation shows whole and the column has taken in the row's new height,
    // which comes some events after the opening's last step.
    const auto opened = [&] {
        const Row* row = page.check->rowOf(file);
        // An effect lies on the explanation while it is being revealed, and no effect means it
        // shows whole. The list's height is that of 5000 closed rows plus whatever this row has
        // beyond its closed 72.
        return row && row->below() && !row->below()->graphicsEffect() &&
               page.check->list()->height() == 5000 * 82 - 10 + row->height() - 72;
    };
    ASSERT_TRUE(waitFor(opened));
    const int openHeight = page.check->rowOf(file)->height();
    EXPECT_GT(openHeight, 72);

    page.scroll()->setValue(page.scroll()->maximum());
    settle();
    EXPECT_EQ(page.check->rowOf(file), nullptr);
    // The desk changes while the open file has no row, so updating the page must not forget which
    // file is open.
    load(page.m, noted);
    settle();
    EXPECT_TRUE(texts(*page.check).contains(note));
    page.scroll()->setValue(0);
    settle();
    Row* again = page.check->rowOf(file);
    ASSERT_NE(again, nullptr);
    EXPECT_TRUE(again->open());
    // The same height as before means the explanation came back whole.
    EXPECT_EQ(again->height(), openHeight);
    // A row can be given another answer as the list scrolls, and must not carry its open state
    // over to that file.
    EXPECT_FALSE(page.check->rowOf(list.paths[2])->open());
    expectRowsInOrder(page, list.paths);

    // A new check: new rows, all closed, and the old ones all go.
    page.m.checkAnother();
    severalChecked(page.m, false);
    settle();
    // Rows left over from the 5000 files would be counted here as well.
    EXPECT_EQ(page.check->findChildren<Row*>().size(), 2);
    expectRowsInOrder(page, {"/h/a.pdf", "/h/b.pdf"});
    page.m.checkAnother();
    settle();
    EXPECT_TRUE(page.check->findChildren<Row*>().isEmpty());
}

TEST(CheckPage, TabMovesFromRowToRowBringingEachIntoViewAndThenToTheButton) {
    ScrolledPage page;
    const LongCheck list(300);
    check(page.m, list.paths, list.lines);
    settle();
    Card* first = page.check->rows().first()->card();
    first->setFocus(Qt::TabFocusReason);
    // Starts at 1 because the focus is already on row 0. The checks inside are ASSERTs, so the
    // loop ends at the first wrong step rather than going on from the wrong place.
    for (qsizetype at = 1; at < list.paths.size(); ++at) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        Row* row = page.check->rowOf(list.paths[at]);
        ASSERT_NE(row, nullptr) << at;
        ASSERT_EQ(QApplication::focusWidget(), row->card()) << at;
        ASSERT_EQ(page.inView(row).size(), row->size()) << at;
    }
    EXPECT_LT(page.check->findChildren<Row*>().size(), 40);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), find<Pill>(*page.check, "Check more files"));

    // Back again; an open row's buttons come between its card and the next row.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
    Row* last = page.check->rowOf(list.paths.last());
    EXPECT_EQ(QApplication::focusWidget(), last->card());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
    // This is file 00298, which is good as it does not end in 7, so its explanation offers "Open
    // the file" before "Show in folder".
    Row* before = page.check->rowOf(list.paths[list.paths.size() - 2]);
    EXPECT_EQ(QApplication::focusWidget(), before->card());
    QTest::keyClick(before->card(), Qt::Key_Space);
    waitFor([&] { return before->below() != nullptr; });
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    // Read through Qt's property system, so the focused widget need not be cast to its class.
    EXPECT_EQ(QApplication::focusWidget()->property("text").toString(), "Open the file");
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget()->property("text").toString(), "Show in folder");
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), last->card());
}

TEST(CheckPage, HomeEndAndThePageKeysMoveTheFocusAcrossALongListAndBringItsRowIntoView) {
    ScrolledPage page;
    // So many files come from a folder; one by one they would not fit on the engine's command line.
    const LongCheck list(100000);
    // 100000 rows make a list 8,199,990 high, which is still under Qt's largest widget size of
    // 16,777,215.
    check(page.m, {"/h"}, list.lines);
    settle();
    ASSERT_FALSE(page.check->rows().isEmpty()) << texts(*page.check).join(" | ").toStdString();
    page.check->rows().first()->card()->setFocus(Qt::TabFocusReason);
    // Found by focus and not by file, so that the test can then check which file the focused row
    // shows.
    const auto focusedRow = [&]() -> Row* {
        for (Row* row : page.check->rows()) {
            if (row->card() == QApplication::focusWidget()) {
                return row;
            }
        }
        return nullptr;
    };
    // How many whole rows a page key moves by. A viewport about 900 high gives 10, so PageUp from
    // 99999 goes to 99989 and then to 99979.
    const qsizetype perView = page.window.viewport()->height() / 82;
    const struct {
        Qt::Key key;
        // Where the focus should be after the press. Each press starts from where the one before
        // it ended, and the steps past either end stay at that end.
        qsizetype at;
    } presses[] = {
        {Qt::Key_End, 99999},          {Qt::Key_PageDown, 99999}, {Qt::Key_PageUp, 99999 - perView},
        {Qt::Key_PageUp, 99999 - 2 * perView}, {Qt::Key_Home, 0},  {Qt::Key_PageUp, 0},
        {Qt::Key_PageDown, perView},
    };
    for (const auto& press : presses) {
        SCOPED_TRACE(QKeySequence(press.key).toString().toStdString());
        QTest::keyClick(QApplication::focusWidget(), press.key);
        settle();
        Row* row = focusedRow();
        ASSERT_NE(row, nullptr);
        EXPECT_EQ(row->answer().file, list.paths[press.at]);
        EXPECT_EQ(page.inView(row).size(), row->size());
        expectRowsInOrder(page, list.paths);
        EXPECT_LT(page.check->findChildren<Row*>().size(), 40);
    }
    // From the last row, Tab goes on to the button below the list.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_End);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), find<Pill>(*page.check, "Check more files"));
}

TEST(CheckPage, ALongListIsLetGoOfOnceANewCheckStarts) {
    ScrolledPage page;
    const LongCheck list(1000);
    check(page.m, list.paths, list.lines);
    settle();
    // A copy of a QList shares its data, so holding one shows whether anyone else still does:
    // isDetached is false while the model or the page has the same list, and true once this is the
    // last copy.
    const QList<Answer> held = std::get<checking::Answers>(page.m.checking()).answers;
    ASSERT_FALSE(held.isDetached());
    // The new check gets its list of files but no answers, so the page stays busy and has no rows
    // of its own.
    checkBusy(page.m, {"/h/next.pdf", "/h/other.pdf"}, {files({"/h/next.pdf", "/h/other.pdf"})}, 0, 2);
    settle();
    EXPECT_TRUE(held.isDetached()) << "nothing but this test holds the old answers";
    EXPECT_TRUE(page.check->findChildren<Row*>().isEmpty());
}
