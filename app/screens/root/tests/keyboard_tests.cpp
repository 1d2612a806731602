// The window driven by key events sent to its own window, as the desktop delivers them.
#include "kit/quiet.h"
#include "kit/pill.h"
#include "kit/tabs.h"
#include "root/root.h"
#include "screen_world.h"
#include "seal/seal_page.h"

#include <QApplication>
#include <QTest>
#include <QWindow>

#include <gtest/gtest.h>

using namespace screens_test;

namespace {

const QByteArray twoAnswers[] = {files({"/h/a.pdf", "/h/b.pdf"}), good("/h/a.pdf"), good("/h/b.pdf"),
                                 done("2 files checked")};

struct Keyboard {
    FakeDesktop desktop;
    Model m{desktop};
    Root root{m};

    explicit Keyboard(const QByteArray& line) {
        root.resize(760, 700);
        fake::prints({line});
        root.show();
        QApplication::setActiveWindow(&root);
        EXPECT_TRUE(QTest::qWaitForWindowActive(&root, 60'000));
        EXPECT_TRUE(waitFor([&] { return m.desk().has_value(); }));
        settle();
    }

    void press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QTest::keyClick(root.windowHandle(), key, modifiers);
        settle();
    }

    // What the focused widget says: a button's label, or the page itself.
    QString focus() const {
        const QWidget* widget = QApplication::focusWidget();
        if (!widget) {
            return "nothing";
        }
        if (widget->focusPolicy() == Qt::NoFocus && root.page() &&
            (widget == root.page() || root.page()->isAncestorOf(widget))) {
            return "the page";
        }
        const QString name = widget->accessibleName();
        return name.isEmpty() ? widget->property("text").toString() : name;
    }

    // Presses Tab until the control that says `text` has the focus.
    void tabTo(const QString& text) {
        for (int step = 0; step < 40 && focus() != text; ++step) {
            press(Qt::Key_Tab);
        }
        ASSERT_EQ(focus(), text);
    }
};

TEST(Keyboard, EnterAndSpacePressTheFocusedButtonAndReturnElsewhereIsThePagesDefault) {
    struct Case {
        const char* what;
        Qt::Key key;
    };
    for (const Case& key : {Case{"Enter", Qt::Key_Enter}, Case{"Return", Qt::Key_Return}, Case{"Space", Qt::Key_Space}}) {
        SCOPED_TRACE(key.what);
        Keyboard k(desk("ready"));
        k.m.setTab(Model::Tab::seal);
        k.m.setSealing(sealing::Form{{"/h/lease.pdf"}});
        settle();
        EXPECT_EQ(k.focus(), "What it is") << "the form's first field takes the focus";
        for (const char* name : {"Made for", "Made by"}) {
            k.tabTo(name);
            QTest::keyClicks(QApplication::focusWidget(), "Ana");
        }
        k.tabTo("Cancel");
        fake::stalls();
        k.press(key.key);
        EXPECT_TRUE(std::holds_alternative<sealing::Ready>(k.m.sealing())) << "the form was cancelled";
        EXPECT_TRUE(fake::started().isEmpty()) << "nothing was sealed";
    }

    // On the start page, the setup line button takes Enter; on no button Return is "Show me".
    Keyboard k(desk("new"));
    EXPECT_EQ(k.focus(), "Show me");
    k.tabTo("I have a setup line from my company");
    fake::stalls();
    k.press(Qt::Key_Enter);
    EXPECT_TRUE(k.m.joining());
    EXPECT_FALSE(k.m.starting()) << "the practice company was not opened";
    k.m.setJoining(false);
    settle();
    k.root.page()->setFocus();
    k.press(Qt::Key_Return);
    EXPECT_TRUE(k.m.starting());
}

TEST(Keyboard, ReturnInAFieldSealsAndTheFocusThenStaysOnThePage) {
    Keyboard k(desk("ready", true, true, R"(,"madeFor":"Ana","madeBy":"Ben")"));
    k.m.setTab(Model::Tab::seal);
    k.m.setSealing(sealing::Form{{"/h/lease.pdf"}});
    settle();
    EXPECT_EQ(k.focus(), "What it is");
    fake::stalls();
    k.press(Qt::Key_Return);
    ASSERT_TRUE(std::holds_alternative<sealing::Busy>(k.m.sealing()));
    // "Working" has no control: the page keeps the focus, and Space presses nothing.
    EXPECT_EQ(k.focus(), "the page");
    k.press(Qt::Key_Space);
    EXPECT_FALSE(k.m.joining());
    EXPECT_TRUE(std::holds_alternative<sealing::Busy>(k.m.sealing()));
}

TEST(Keyboard, AfterAPageChangeTheFocusIsOnTheNewPagesFirstControl) {
    Keyboard k(desk("ready", true));
    EXPECT_EQ(k.focus(), "Choose files");

    // A check of several files, then "Check more files" by the keyboard: the ready state's
    // button has the focus, not a button of the bottom bar.
    check(k.m, {"/h/a.pdf", "/h/b.pdf"}, QList<QByteArray>(std::begin(twoAnswers), std::end(twoAnswers)));
    EXPECT_EQ(k.focus(), "a.pdf, Sealed by Legal, and nothing changed since., Verified");
    k.tabTo("Check more files");
    k.press(Qt::Key_Space);
    EXPECT_TRUE(std::holds_alternative<checking::Ready>(k.m.checking()));
    EXPECT_EQ(k.focus(), "Choose files");

    // A tab with the focus keeps it when its page comes.
    k.tabTo("Seal");
    k.press(Qt::Key_Space);
    EXPECT_NE(qobject_cast<SealPage*>(k.root.page()), nullptr);
    EXPECT_EQ(k.focus(), "Seal");

    // The setup page from the bottom bar: its line editor, not the bar's next button.
    k.tabTo("Set up with my company");
    k.press(Qt::Key_Enter);
    EXPECT_TRUE(k.m.joining());
    EXPECT_EQ(k.focus(), "Setup line");
    k.press(Qt::Key_Escape);
    EXPECT_FALSE(k.m.joining());
    EXPECT_EQ(k.focus(), "Choose files");
}

TEST(Keyboard, CtrlOChoosesFilesWheneverTheCheckTabShows) {
    Keyboard k(desk("ready"));
    check(k.m, {"/h/a.pdf", "/h/b.pdf"}, QList<QByteArray>(std::begin(twoAnswers), std::end(twoAnswers)));
    k.press(Qt::Key_O, Qt::ControlModifier);
    ASSERT_EQ(k.desktop.panels.size(), 1);
    EXPECT_TRUE(k.desktop.panels[0].folders);
    k.m.setTab(Model::Tab::seal);
    settle();
    k.press(Qt::Key_O, Qt::ControlModifier);
    ASSERT_EQ(k.desktop.panels.size(), 2) << "the seal tab's drop panel";
    EXPECT_FALSE(k.desktop.panels[1].folders);
    k.m.setSealing(sealing::Busy{});
    settle();
    k.press(Qt::Key_O, Qt::ControlModifier);
    EXPECT_EQ(k.desktop.panels.size(), 2) << "no drop panel on the seal tab";
}

}  // namespace
