/*
 * Drives a Root over a Model and a fake desktop and checks which page shows, how the bars and the
 * column are laid out, which drops are taken, and how the keyboard and the accessible tree reach
 * the controls. Many tests build a Window, which sets the fake's reply, shows the root and so
 * starts the first load. They then change the model directly or send Qt events, call settle()
 * where the result needs it, and compare the widgets and the model's state. The fake's replies and
 * recorded arguments sit outside Window, so a reply has to be set before the action that asks for
 * it.
 */
#include "check/check.h"
#include "check/row.h"
#include "kit/card.h"
#include "kit/palette.h"
#include "kit/quiet.h"
#include "kit/scroll_indicator.h"
#include "kit/tabs.h"
#include "kit/text.h"
#include "kit/pill.h"
#include "root/root.h"
#include "root/trouble_page.h"
#include "screen_world.h"
#include "seal/seal_page.h"
#include "setup/join.h"
#include "setup/waiting.h"
#include "start/start.h"

#include <QAccessible>
#include <QApplication>
#include <QAccessibleActionInterface>
#include <QCoreApplication>
#include <QMimeData>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

#include <gtest/gtest.h>

using namespace screens_test;

namespace {

// A window showing Root over a model whose first load answers `line`.
struct Window {
    // The order of these members matters: the model is built on the desktop and Root keeps a
    // reference to the model, so they must be made in this order and destroyed in the reverse one.
    FakeDesktop desktop;
    Model m{desktop};
    Root root{m};

    // An empty `line` leaves the first load unanswered, which gives a window that has no desk yet.
    explicit Window(const QByteArray& line = {}, QSize size = {760, 700}) {
        root.resize(size);
        if (line.isEmpty()) {
            fake::stalls();
        } else {
            // The reply must be in place before show(), because the first show starts the load.
            fake::prints({line});
        }
        root.show();
        if (!line.isEmpty()) {
            waitFor([&] { return m.desk().has_value(); });
        }
        settle();
    }

    Tabs* tabs() const { return root.findChild<Tabs*>(); }
    Tab* tab(const QString& title) const { return find<Tab>(const_cast<Root&>(root), title); }
    // The bar is reached as the parent of its sentence, so this returns null when no Text lies
    // outside the scrolling page.
    QWidget* bottom() const {
        Text* words = bottomWords();
        return words ? words->parentWidget() : nullptr;
    }
    // Takes the first Text that is not inside the scroller. A Text added to the top bar could be
    // found here instead of the bottom bar's sentence.
    Text* bottomWords() const {
        for (Text* text : root.findChildren<Text*>()) {
            if (!root.scroller()->isAncestorOf(text)) {
                return text;
            }
        }
        return nullptr;
    }

    // Drags one item over the window and tells whether the window would take it.
    bool dragOver(const QList<QUrl>& urls) {
        // The event keeps just a pointer to the data, so the data must outlive sendEvent().
        // Delivery is synchronous, which is why the answer can be read straight afterwards.
        QMimeData data;
        data.setUrls(urls);
        QDragEnterEvent enter(QPoint(300, 300), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(&root, &enter);
        return enter.isAccepted();
    }
    // The action the window takes for a drag whose source would rather move its files.
    Qt::DropAction actionForAMove(const QList<QUrl>& urls) {
        QMimeData data;
        data.setUrls(urls);
        // Both actions are on offer and Shift asks for the move, so a window that simply took the
        // proposed action would not answer with a copy.
        QDragEnterEvent enter(QPoint(300, 300), Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton,
                              Qt::ShiftModifier);
        QCoreApplication::sendEvent(&root, &enter);
        QDropEvent drop(QPointF(300, 300), Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton,
                        Qt::ShiftModifier);
        QCoreApplication::sendEvent(&root, &drop);
        // The answer during the drag and the answer at the drop have to agree, or the source would
        // be shown one action and told another.
        EXPECT_EQ(enter.dropAction(), drop.dropAction());
        // A refused drop is reported as IgnoreAction, since dropAction() alone does not tell
        // whether the event was accepted.
        return drop.isAccepted() ? drop.dropAction() : Qt::IgnoreAction;
    }
    // Drags over the window and drops there; Qt hands the drop only to a window that took the drag.
    bool drop(const QList<QUrl>& urls) {
        // The answer to the drag is not looked at: the drop is sent even after a refusal, so the
        // drop handler has to apply the rule by itself.
        dragOver(urls);
        return dropOnly(urls);
    }
    // Sends the drop with no new drag event before it, so a test can change the model between the
    // two.
    bool dropOnly(const QList<QUrl>& urls) {
        QMimeData data;
        data.setUrls(urls);
        QDropEvent drop(QPointF(300, 300), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(&root, &drop);
        return drop.isAccepted();
    }
};

const QList<QUrl> oneFile{QUrl::fromLocalFile("/h/lease.pdf")};

}  // namespace

TEST(Root, PicksItsPageByTheFirstRuleThatHolds) {
    // Inside this test the enumerator `check` hides the helper function check().
    enum Page { none, trouble, join, start, waiting, check, seal };
    // Together the rows fix the order of the rules: trouble wins over joining, joining over the
    // desk's mode, and the modes "new" and "waiting" over the tab.
    const struct {
        const char* what;
        QByteArray desk;
        // Makes a second load fail after the first has given a desk. The bars still follow that
        // desk, so trouble in check mode keeps the tabs, the bottom bar and the drops.
        bool failLoad;
        bool joining;
        Model::Tab tab;
        Page page;
        bool tabs, bottom, drops;
    } table[] = {
        {"before the first answer", {}, false, false, Model::Tab::check, none, false, false, false},
        {"a new Mac", desk("new"), false, false, Model::Tab::check, start, false, false, false},
        {"waiting for approval", desk("waiting"), false, false, Model::Tab::check, waiting, false, false, false},
        {"ready, check tab", desk("ready"), false, false, Model::Tab::check, check, true, true, true},
        {"check mode, seal tab", desk("check"), false, false, Model::Tab::seal, seal, true, true, true},
        {"seal tab of a Mac that cannot seal", desk("ready", false, false), false, false, Model::Tab::seal, seal,
         true, true, false},
        {"check tab of a Mac that cannot seal", desk("ready", false, false), false, false, Model::Tab::check, check,
         true, true, true},
        {"joining from ready", desk("ready"), false, true, Model::Tab::check, join, false, true, false},
        {"joining from new", desk("new"), false, true, Model::Tab::check, join, false, false, false},
        {"trouble in check mode", desk("check"), true, false, Model::Tab::check, trouble, true, true, true},
        {"trouble wins over joining", desk("ready"), true, true, Model::Tab::seal, trouble, false, true, false},
        {"a mode of another case", desk("Ready"), false, false, Model::Tab::check, check, false, false, false},
        {"an unknown mode, seal tab", desk("later"), false, false, Model::Tab::seal, seal, false, false, false},
    };
    for (const auto& row : table) {
        SCOPED_TRACE(row.what);
        Window w(row.desk);
        if (row.failLoad) {
            load(w.m, R"({"error":"The engine stopped."})");
            ASSERT_TRUE(w.m.trouble());
        }
        // The tab and joining are set whatever the page is, even before the first desk, to show
        // that they do not override a stronger rule.
        w.m.setTab(row.tab);
        w.m.setJoining(row.joining);
        settle();
        QWidget* page = w.root.page();
        switch (row.page) {
        case none: EXPECT_EQ(page, nullptr); break;
        case trouble: EXPECT_NE(qobject_cast<TroublePage*>(page), nullptr); break;
        case join: EXPECT_NE(qobject_cast<Join*>(page), nullptr); break;
        case start: EXPECT_NE(qobject_cast<Start*>(page), nullptr); break;
        case waiting: EXPECT_NE(qobject_cast<Waiting*>(page), nullptr); break;
        case check: EXPECT_NE(qobject_cast<Check*>(page), nullptr); break;
        case seal: EXPECT_NE(qobject_cast<SealPage*>(page), nullptr); break;
        }
        // isVisible() is true just when the ancestors are shown too. The root is on screen here,
        // so the result tells about the bar itself.
        EXPECT_EQ(w.tabs()->isVisible(), row.tabs);
        EXPECT_EQ(w.bottom()->isVisible(), row.bottom);
        EXPECT_EQ(w.dragOver(oneFile), row.drops);
        // Relies on the drag sent by the line above: the highlight must be on exactly when the
        // drag was accepted.
        EXPECT_EQ(w.root.over(), row.drops);
    }
}

TEST(Root, KeepsItsPageWhileTheKindStaysAndMakesAFreshOneWhenItChanges) {
    Window w(desk("ready"));
    // QPointer turns null when its widget is deleted, so the test can tell a kept page from a
    // deleted one without touching a dead pointer.
    QPointer<QWidget> first = w.root.page();
    // The modes "ready" and "check" both call for the check page on this tab, so the new desk must
    // not replace the widget.
    load(w.m, desk("check"));
    EXPECT_EQ(w.root.page(), first.data());
    // The seal tab and back find the same check page; any other page between makes a fresh one.
    w.m.setTab(Model::Tab::seal);
    settle();
    EXPECT_NE(qobject_cast<SealPage*>(w.root.page()), nullptr);
    ASSERT_FALSE(first.isNull());
    // Kept while the seal tab shows, but out of sight.
    EXPECT_FALSE(first->isVisible());
    w.m.setTab(Model::Tab::check);
    settle();
    EXPECT_EQ(w.root.page(), first.data());
    // There is no settle() between these two calls. The page kind ends where it began, yet the
    // first check page must be gone, so Root has to follow each change rather than compare just
    // the last state.
    w.m.setJoining(true);
    w.m.setJoining(false);
    settle();
    EXPECT_TRUE(first.isNull());
    EXPECT_NE(qobject_cast<Check*>(w.root.page()), nullptr);
}

TEST(Root, ALongCheckIsNotMadeAgainAfterTheSealTab) {
    Window w(desk("ready"));
    QStringList paths;
    // The first entry holds the place of the line that lists the files, which can be written once
    // the loop has collected the paths.
    QList<QByteArray> lines{""};
    for (int i = 0; i < 2000; ++i) {
        // Pads the number to four digits, so 7 gives lease-0007.pdf and the names also sort in
        // number order.
        paths << QString("/Leases/lease-%1.pdf").arg(i, 4, 10, QChar('0'));
        lines << good(paths.last());
    }
    lines.front() = files(paths);
    lines << done("All 2,000 files are verified");
    check(w.m, {"/Leases"}, lines);
    settle();
    auto* page = qobject_cast<Check*>(w.root.page());
    ASSERT_NE(page, nullptr);
    // The row pointers are noted before the tab changes. Comparing them later shows that the
    // widgets themselves were kept, which equal texts would not prove.
    const QList<Row*> before = page->rows();
    ASSERT_FALSE(before.isEmpty());

    w.m.setTab(Model::Tab::seal);
    settle();
    w.m.setTab(Model::Tab::check);
    settle();
    EXPECT_EQ(w.root.page(), page);
    EXPECT_EQ(page->rows(), before) << "the rows in view are the very widgets they were";
}

TEST(Root, TakesDroppedFilesOnlyByItsRuleAndHandsThemOn) {
    // With a desk that cannot seal, one window shows both answers: the check tab takes files and
    // the seal tab refuses them.
    Window w(desk("ready", false, false));
    // With no reply coming, an accepted drop leaves the check in Busy, where the test can see it.
    fake::stalls();
    // Only links that are not files: refused.
    for (const QUrl& url : {QUrl("https://example.org/a.pdf"), QUrl("file://elsewhere/h/a.pdf")}) {
        // The second link has the file scheme but names a host. QUrl::isLocalFile() looks at the
        // scheme alone, so that test by itself would let the link through.
        EXPECT_FALSE(w.dragOver({url})) << url.toString().toStdString();
        EXPECT_FALSE(w.root.over());
        EXPECT_FALSE(w.drop({url}));
    }
    EXPECT_TRUE(std::holds_alternative<checking::Ready>(w.m.checking()));

    // The seal tab of a Mac that cannot seal: no highlight, nothing happens.
    w.m.setTab(Model::Tab::seal);
    // Asked straight after setTab() without settle(), so the drop rule must use the model's
    // present tab.
    EXPECT_FALSE(w.dragOver(oneFile));
    EXPECT_FALSE(w.root.over());
    EXPECT_FALSE(w.drop(oneFile));
    EXPECT_TRUE(std::holds_alternative<sealing::Ready>(w.m.sealing()));

    // The check tab of the same Mac: highlighted, and the files are checked.
    w.m.setTab(Model::Tab::check);
    // One pixel in from the left edge and between the two bars, where the highlight's border is
    // drawn and the page's column does not reach.
    const QPoint edge(1, 300);
    EXPECT_EQ(pixel(w.root, edge), Palette::canvas());
    EXPECT_TRUE(w.dragOver(oneFile));
    EXPECT_TRUE(w.root.over());
    EXPECT_EQ(pixel(w.root, edge), Palette::brand());
    QDragLeaveEvent leave;
    QCoreApplication::sendEvent(&w.root, &leave);
    EXPECT_FALSE(w.root.over());
    EXPECT_EQ(pixel(w.root, edge), Palette::canvas());
    // Listed as b before a, so that the arguments below show the dropped order is kept and not
    // sorted.
    const QList<QUrl> two{QUrl::fromLocalFile("/h/b.pdf"), QUrl::fromLocalFile("/h/a.pdf")};
    EXPECT_TRUE(w.drop(two));
    EXPECT_FALSE(w.root.over());
    EXPECT_TRUE(std::holds_alternative<checking::Busy>(w.m.checking()));
    // The five arguments are "window", "check", "--" and the two paths. By the usual convention
    // "--" ends the options, so a path that starts with a dash is still read as a path.
    waitFor([&] { return fake::arguments().size() == 5; });
    EXPECT_EQ(fake::arguments(), QStringList({"window", "check", "--", "/h/b.pdf", "/h/a.pdf"}));
    // Brings the check back to Ready, so the Ready expected after the refused drop below cannot be
    // confused with this check still running.
    w.m.stopChecking();

    // The state changed while the drag was over the window: the drop is refused.
    EXPECT_TRUE(w.dragOver(oneFile));
    w.m.setTab(Model::Tab::seal);
    // Changing the tab must clear the highlight at once, with no further drag event.
    EXPECT_FALSE(w.root.over());
    // drop() would first send a new drag under the new tab. Here the drag accepted earlier has to
    // be the last one before the drop.
    EXPECT_FALSE(w.dropOnly(oneFile));
    EXPECT_TRUE(std::holds_alternative<checking::Ready>(w.m.checking()));
    EXPECT_TRUE(std::holds_alternative<sealing::Ready>(w.m.sealing()));

    // On the seal tab of a Mac that can seal, the files go to the seal form.
    load(w.m, desk("ready"));
    w.m.setTab(Model::Tab::seal);
    EXPECT_TRUE(w.drop(two));
    // An ASSERT rather than an EXPECT, because std::get below throws if the model holds another
    // state.
    ASSERT_TRUE(std::holds_alternative<sealing::Form>(w.m.sealing()));
    EXPECT_EQ(std::get<sealing::Form>(w.m.sealing()).files, QStringList({"/h/b.pdf", "/h/a.pdf"}));

    // A source that offers to move its files is told they were copied, so it keeps them.
    EXPECT_EQ(w.actionForAMove(oneFile), Qt::CopyAction);
}

TEST(Root, HasItsBarsAndAColumnOfFixedSizes) {
    Window w(desk("ready"), {640, 560});
    EXPECT_EQ(w.root.size(), QSize(640, 560));
    // The minimum equals the size asked for above, so the sizes that follow are those of the
    // smallest window.
    EXPECT_EQ(w.root.minimumSize(), QSize(640, 560));
    EXPECT_EQ(w.tabs()->parentWidget()->height(), 64);
    EXPECT_EQ(w.bottom()->height(), 52);
    EXPECT_EQ(w.bottom()->y(), 560 - 52);
    // A line of `edge` along the top of the bottom bar, and the canvas below it.
    EXPECT_EQ(pixel(w.root, {100, 560 - 52}), Palette::edge());
    EXPECT_EQ(pixel(w.root, {100, 560 - 51}), Palette::canvas());
    EXPECT_EQ(w.tab("Check")->size(), QSize(96, 32));
    EXPECT_EQ(w.tab("Seal")->size(), QSize(96, 32));
    // QRect::right() is the last column inside the rectangle, one less than x plus width. With x
    // at 4 and a width of 96 it is 99, and a Seal tab at 104 gives 104 - 99 - 1 = 4.
    EXPECT_EQ(w.tab("Seal")->x() - w.tab("Check")->geometry().right() - 1, 4);
    // The tab control sits in the middle of the bar.
    const QRect tabs = w.tabs()->geometry();
    // Two tabs of 96 with a gap of 4 before, between and after them make a width of 204.
    EXPECT_EQ(tabs.size(), QSize(4 + 96 + 4 + 96 + 4, 40));
    EXPECT_NEAR(tabs.center().x(), 320, 1);
    EXPECT_NEAR(tabs.center().y(), 32, 1);

    QWidget* page = w.root.page();
    // The window's 640 less a margin of 32 on both sides.
    EXPECT_EQ(page->contentsRect().width(), 576);
    // The contents start 28 below the top bar, which is 64 high.
    EXPECT_EQ(page->mapTo(&w.root, page->contentsRect().topLeft()), QPoint(32, 64 + 28));

    // A wide window: a 640 column in the middle.
    w.root.resize(1200, 700);
    settle();
    // The middle is worked out from the viewport and not from the window, as the column is centred
    // in the space the page really has. With a viewport of 1200 the column starts at 280.
    const int column = w.root.scroller()->viewport()->width();
    EXPECT_EQ(page->contentsRect().width(), 640);
    EXPECT_NEAR(page->mapTo(w.root.scroller()->viewport(), page->contentsRect().topLeft()).x(), (column - 640) / 2, 1);
}

TEST(Root, KeepsTheColumnWidthWhileThePageScrolls) {
    Window w(desk("ready"), {640, 560});
    auto* indicator = w.root.findChild<ScrollIndicator*>();
    ASSERT_NE(indicator, nullptr);
    EXPECT_FALSE(indicator->isVisible());

    QStringList many;
    QList<QByteArray> lines;
    // Twelve rows are enough to make the page taller than the 444 pixels left between the bars.
    for (int i = 0; i < 12; ++i) {
        many.append(QString("/h/%1.pdf").arg(i));
    }
    lines.append(files(many));
    for (const QString& path : many) {
        lines.append(good(path));
    }
    lines.append(done("12 files are as they were sealed"));
    check(w.m, many, lines);
    settle();
    QWidget* page = w.root.page();
    // Same width and left edge as on a page that does not scroll: the indicator lies over the page
    // and takes no room from the column.
    EXPECT_EQ(page->contentsRect().width(), 576);
    EXPECT_EQ(page->mapTo(&w.root, page->contentsRect().topLeft()).x(), 32);
    ASSERT_TRUE(indicator->isVisible());
    // The indicator's top right corner touches the window's right edge just under the top bar.
    EXPECT_EQ(indicator->mapTo(&w.root, QPoint(indicator->width(), 0)), QPoint(640, 64));
    EXPECT_EQ(indicator->height(), 560 - 64 - 52);

    // Dragging the thumb to the bottom scrolls to the end of the page.
    QScrollBar* bar = w.root.scroller()->verticalScrollBar();
    const QPoint grip = indicator->thumb().center().toPoint();
    QTest::mousePress(indicator, Qt::LeftButton, {}, grip);
    // The pointer goes 50 pixels past the indicator's end, so this also shows that the value stops
    // at the maximum.
    QTest::mouseMove(indicator, QPoint(grip.x(), indicator->height() + 50));
    QTest::mouseRelease(indicator, Qt::LeftButton, {}, QPoint(grip.x(), indicator->height() + 50));
    EXPECT_EQ(bar->value(), bar->maximum());
    // At the end of its travel the thumb still leaves a gap of 3 pixels to the indicator's end.
    EXPECT_NEAR(indicator->thumb().bottom(), indicator->height() - 3, 0.5);
    // A click above the thumb goes back by a page.
    QTest::mouseClick(indicator, Qt::LeftButton, {}, QPoint(grip.x(), 4));
    // The click lands in the track and not on the thumb, which is still at the bottom from the
    // drag, so the value drops by one page step.
    EXPECT_EQ(bar->value(), bar->maximum() - bar->pageStep());
}

namespace {

// Every element of the accessible tree under `at`, depth first.
void walk(QAccessibleInterface* at, QList<QAccessibleInterface*>& all) {
    all.append(at);
    for (int i = 0; i < at->childCount(); ++i) {
        // child() may return null for an index within childCount(), so such a child is passed
        // over.
        if (QAccessibleInterface* child = at->child(i)) {
            walk(child, all);
        }
    }
}

}  // namespace

TEST(Root, EveryControlAndTextAnswersAssistiveTechnologies) {
    // The practice desk is used because it also shows the two buttons in the bottom bar, and they
    // are expected in the list below.
    Window w(desk("ready", true));
    check(w.m, {"/h/a.pdf", "/h/b.pdf"},
          {files({"/h/a.pdf", "/h/b.pdf"}),
           good("/h/a.pdf", R"(,"facts":[["Sealed by","Legal"]],"more":[["Key","NW-7F3A"]])"),
           answer("/h/b.pdf", "NO_SEAL", "No seal", "It carries no seal."), done("1 of 2 files is as it was sealed")});
    auto* page = qobject_cast<Check*>(w.root.page());
    ASSERT_NE(page, nullptr);
    page->rowOf("/h/a.pdf")->card()->click();
    // The tree is read after the row has opened, since the controls under it, such as "Show
    // details", are among those expected.
    waitFor([&] { return page->rowOf("/h/a.pdf")->below() != nullptr; });
    settle();

    QList<QAccessibleInterface*> all;
    walk(QAccessible::queryAccessibleInterface(&w.root), all);
    QStringList controls;
    for (QAccessibleInterface* at : all) {
        const QString name = at->text(QAccessible::Name);
        if (at->role() == QAccessible::StaticText || at->role() == QAccessible::Heading) {
            // The cast holds only while Text is the one widget in this window that reports these
            // two roles. Another widget with either role would need its own branch.
            EXPECT_EQ(name, static_cast<Text*>(at->object())->text());
        }
        if (at->role() != QAccessible::Button && at->role() != QAccessible::PageTab) {
            continue;
        }
        controls.append(name);
        EXPECT_FALSE(name.isEmpty());
        // A button without a text of its own, whose name is put together from other words, needs
        // just a name that is not empty.
        if (auto* button = qobject_cast<QAbstractButton*>(at->object()); button && !button->text().isEmpty()) {
            EXPECT_EQ(name, button->text());
        }
        ASSERT_NE(at->actionInterface(), nullptr) << name.toStdString();
        const QStringList actions = at->actionInterface()->actionNames();
        // EXPECT_NE on two bools asks that exactly one is true: a control offers either press or
        // toggle, and not both or neither.
        EXPECT_NE(actions.contains(QAccessibleActionInterface::pressAction()),
                  actions.contains(QAccessibleActionInterface::toggleAction()))
            << name.toStdString() << " " << actions.join(",").toStdString();
    }
    for (const char* expected : {"Check", "Seal", "Show details", "Open the file", "Show in folder",
                                 "Check more files", "Set up with my company", "End practice"}) {
        EXPECT_TRUE(controls.contains(expected)) << expected;
    }
    // The press action does what a click does.
    QAccessibleInterface* details = QAccessible::queryAccessibleInterface(find<Quiet>(w.root, "Show details"));
    details->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_TRUE(waitFor([&] { return details->text(QAccessible::Name) == "Hide details"; }));
}

TEST(Root, SaysForWhomThisMacIsSetUp) {
    // The fourth argument of desk() is raw JSON added to the reply. A company given as null must
    // read the same as one left out, so the third kind of desk names the department alone.
    const struct {
        QByteArray desk;
        const char* words;
        bool buttons;
    } table[] = {
        {desk("ready", true), "Practice mode. This company exists only on this computer.", true},
        {desk("ready", false, true, R"(,"company":"Northwind","department":"Legal")"), "Set up for Legal, Northwind", false},
        {desk("check", false, true, R"(,"company":"Northwind")"), "Set up for Northwind", false},
        {desk("ready", false, true, R"(,"department":"Legal","company":null)"), "Set up for Legal", false},
        {desk("ready"), "Set up for ", false},
    };
    for (const auto& row : table) {
        Window w(row.desk);
        EXPECT_EQ(w.bottomWords()->text(), row.words);
        // The result of find is used unchecked in each row, so the buttons have to exist in every
        // mode and just be hidden outside practice.
        EXPECT_EQ(find<Quiet>(w.root, "Set up with my company")->isVisible(), row.buttons);
        EXPECT_EQ(find<Quiet>(w.root, "End practice")->isVisible(), row.buttons);
    }
}

TEST(Root, ThePracticeSentenceLeavesNoWordAloneAtEveryWidth) {
    // Starts at the window's minimum width of 640 and covers widths near it, where a small change
    // can move the line break.
    for (const int width : {640, 660, 700, 760, 900}) {
        SCOPED_TRACE(width);
        Window w(desk("ready", true), {width, 560});
        const QStringList lines = w.bottomWords()->shownLines();
        ASSERT_FALSE(lines.isEmpty());
        EXPECT_LE(lines.size(), 2);
        if (lines.size() > 1) {
            // A space in the last line means it holds at least two words. A sentence that fits on
            // one line needs no such test.
            EXPECT_GT(lines.last().count(' '), 0) << lines.join(" | ").toStdString();
        }
        // The lines joined by spaces must give the whole sentence back, so no word may be cut or
        // dropped to make it fit.
        EXPECT_EQ(lines.join(' '), "Practice mode. This company exists only on this computer.");
    }
}

TEST(Root, PracticeButtonsOpenTheSetupPageAndEndPractice) {
    Window w(desk("ready", true));
    find<Quiet>(w.root, "Set up with my company")->click();
    settle();
    EXPECT_TRUE(w.m.joining());
    EXPECT_NE(qobject_cast<Join*>(w.root.page()), nullptr);
    w.m.setJoining(false);
    // Set before the click, because the click starts the request that reads it.
    fake::prints({desk("new")});
    find<Quiet>(w.root, "End practice")->click();
    // A desk is already present, so waiting for one would end at once. The change of mode is what
    // shows that the new answer has come.
    waitFor([&] { return w.m.desk()->mode == "new"; });
    EXPECT_EQ(fake::arguments(), QStringList({"window", "stop-practice"}));
    EXPECT_NE(qobject_cast<Start*>(w.root.page()), nullptr);
}

TEST(Root, LoadsOnFirstShowAndAgainFromTheTroublePage) {
    fake::prints({R"({"error":"The engine is missing."})"});
    // Built by hand because Window waits for a desk, and a load that fails at first never brings
    // one.
    FakeDesktop desktop;
    Model m(desktop);
    Root root(m);
    // Making the window must not load anything by itself; the request goes out with show().
    EXPECT_FALSE(m.trouble());
    root.show();
    waitFor([&] { return m.trouble().has_value(); });
    EXPECT_EQ(fake::arguments(), QStringList({"window", "state"}));
    auto* page = qobject_cast<TroublePage*>(root.page());
    ASSERT_NE(page, nullptr);
    EXPECT_NE(find<Text>(*page, "Tolvane cannot run right now"), nullptr);
    EXPECT_NE(find<Text>(*page, "No file was checked and no file was sealed."), nullptr);
    EXPECT_NE(find<Text>(*page, "The engine is missing."), nullptr);
    // Showing again does not load again.
    root.hide();
    root.show();
    settle();
    fake::prints({desk("ready")});
    find<Pill>(*page, "Try again")->click();
    waitFor([&] { return !m.trouble(); });
    // The page is asked for again, as the trouble page held in `page` has been replaced once the
    // load succeeds.
    EXPECT_NE(qobject_cast<Check*>(root.page()), nullptr);
}

TEST(Root, TabsSwitchByMouseAndByTheirAccessibleToggle) {
    Window w(desk("ready"));
    Tab* check = w.tab("Check");
    Tab* seal = w.tab("Seal");
    QTest::mouseClick(seal, Qt::LeftButton);
    // Read without settle(): a click has to reach the model before it returns.
    EXPECT_EQ(w.m.tab(), Model::Tab::seal);
    EXPECT_TRUE(seal->isChecked());
    EXPECT_FALSE(check->isChecked());
    EXPECT_NE(qobject_cast<SealPage*>(w.root.page()), nullptr);
    // Pressing the open tab keeps it open.
    QTest::mouseClick(seal, Qt::LeftButton);
    EXPECT_EQ(w.m.tab(), Model::Tab::seal);
    EXPECT_TRUE(seal->isChecked());

    QAccessibleInterface* access = QAccessible::queryAccessibleInterface(check);
    ASSERT_NE(access, nullptr);
    EXPECT_EQ(access->role(), QAccessible::PageTab);
    EXPECT_EQ(access->text(QAccessible::Name), "Check");
    EXPECT_FALSE(access->state().selected);
    EXPECT_TRUE(QAccessible::queryAccessibleInterface(seal)->state().selected);
    ASSERT_NE(access->actionInterface(), nullptr);
    // A tab offers toggle and no press action, because it is a choice that stays on and not a
    // command.
    EXPECT_EQ(access->actionInterface()->actionNames(), QStringList({QAccessibleActionInterface::toggleAction()}));
    access->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
    settle();
    EXPECT_EQ(w.m.tab(), Model::Tab::check);
    EXPECT_TRUE(access->state().selected);
    EXPECT_NE(qobject_cast<Check*>(w.root.page()), nullptr);
}

TEST(Root, TheKeyboardGoesFromTheTabsThroughThePageToTheBottomBar) {
    Window w(desk("ready", true));
    QApplication::setActiveWindow(&w.root);
    // Focus moves by Tab depend on an active window, so the test stops here if that has not
    // happened within 60,000 milliseconds.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w.root, 60'000));
    const auto walk = [&](Qt::KeyboardModifiers modifiers, int steps) {
        QStringList seen;
        for (int i = 0; i < steps; ++i) {
            // Each key goes to the widget that has the focus at that moment, so every step starts
            // from where the last one ended.
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab, modifiers);
            seen.append(QApplication::focusWidget()->property("text").toString());
        }
        return seen;
    };
    w.tab("Check")->setFocus();
    // There are five controls in all, so the fifth step wraps round from the bottom bar to the
    // first tab.
    EXPECT_EQ(walk(Qt::NoModifier, 5),
              QStringList({"Seal", "Choose files", "Set up with my company", "End practice", "Check"}));
    // Starts on "Check", where the walk above ended, so going backwards wraps to the last button
    // of the bottom bar first.
    EXPECT_EQ(walk(Qt::ShiftModifier, 2), QStringList({"End practice", "Set up with my company"}));

    // A page made again after the bottom bar still comes before it.
    check(w.m, {"/h/a.pdf"}, {files({"/h/a.pdf"}), good("/h/a.pdf"), done("1 file checked")});
    w.tab("Seal")->setFocus();
    // The finished check has put other controls on the page, and they must still come between the
    // tabs and the bottom bar.
    EXPECT_EQ(walk(Qt::NoModifier, 3), QStringList({"Open the file", "Check another file", "Set up with my company"}));
}
