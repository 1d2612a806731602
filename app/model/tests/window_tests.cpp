/*
 * Checks the window's size limits, shortcuts, return to the front and quit on close, then the
 * application's look and how Delegate filters URLs. The cases build widgets and read the
 * application's style, so an application object has to exist before the first one runs. Each
 * window case makes its own Window around a blank widget, while the Delegate case works on the
 * model that Delegate hands out.
 */
#include "delegate.h"
#include "model.h"
#include "window.h"

#include <QAction>
#include <QApplication>
#include <QMenuBar>
#include <QPalette>
#include <QStyle>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

// Stands in for the real content, which asks for at least 640 by 560.
QWidget* content() {
    auto* widget = new QWidget;
    widget->setMinimumSize(640, 560);
    return widget;
}

TEST(Window, OpensAt760By700AndNeverGetsSmallerThanItsContent) {
    Window window(content());
    window.show();
    EXPECT_EQ(window.objectName(), "main");
    EXPECT_EQ(window.windowTitle(), "Tolvane");
    EXPECT_EQ(window.size(), QSize(760, 700));
    EXPECT_EQ(window.minimumSize(), QSize(640, 560));
    // Qt's own default maximum, so nothing limits the window from above.
    EXPECT_EQ(window.maximumSize(), QSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX));
    // Qt holds a resize within the minimum size, so asking for 300 by 200 gives 640 by 560.
    window.resize(300, 200);
    EXPECT_EQ(window.size(), QSize(640, 560));
}

TEST(Window, HasNoMenusAndNoNewCommandButClosesAndQuitsFromTheKeyboard) {
    Window window(content());
    EXPECT_TRUE(window.findChildren<QMenuBar*>().isEmpty());
    QList<QKeySequence> keys;
    for (const QAction* action : window.findChildren<QAction*>()) {
        // An action can have several keys; shortcuts() gives them all, where shortcut() would give
        // only the first.
        keys += action->shortcuts();
    }
    EXPECT_FALSE(keys.contains(QKeySequence(QKeySequence::New)));
    EXPECT_FALSE(keys.contains(QKeySequence(QKeySequence::HelpContents)));
    EXPECT_TRUE(keys.contains(QKeySequence(QKeySequence::Close)));
    EXPECT_TRUE(keys.contains(QKeySequence(Qt::CTRL | Qt::Key_Q))) << "whatever the desktop";
}

TEST(Window, ALaterLaunchBringsItBackToTheFront) {
    Window window(content());
    window.showMinimized();
    // Minimised and hidden are separate states, so each gets its own call. The second call has an
    // empty token, which must be enough to show the window.
    window.bringToFront("token-1");
    EXPECT_TRUE(window.isVisible());
    EXPECT_FALSE(window.isMinimized());
    window.hide();
    window.bringToFront("");
    EXPECT_TRUE(window.isVisible());
}

TEST(Window, ClosingItQuitsTheApplication) {
    Window window(content());
    window.show();
    // The timer fires only once exec() runs its loop, so the close happens inside the loop it has
    // to end.
    QTimer::singleShot(0, &window, &QWidget::close);
    EXPECT_EQ(QApplication::exec(), 0);
}

TEST(Tolvane, LooksLightWhateverTheDesktop) {
    EXPECT_EQ(QApplication::style()->name(), "fusion");
    const QPalette palette = QApplication::palette();
    EXPECT_EQ(palette, QApplication::style()->standardPalette());
    // Lightness runs from 0 to 255, so this asks for a pale background and nearly black text.
    EXPECT_GT(palette.color(QPalette::Window).lightness(), 200);
    EXPECT_LT(palette.color(QPalette::WindowText).lightness(), 60);
    EXPECT_EQ(QGuiApplication::desktopFileName(), "org.tolvane.Tolvane");
    EXPECT_FALSE(QApplication::windowIcon().isNull());
}

TEST(Delegate, PassesOnOnlyFileUrlsAndKeepsOneModel) {
    Model& m = Delegate::model();
    EXPECT_EQ(&m, &Delegate::model());
    // Both values are the opposite of what opening a file sets, so an ignored call and an accepted
    // one can be told apart.
    m.setJoining(true);
    m.setTab(Model::Tab::seal);

    Delegate::opened({QUrl("https://example.org/a.pdf"), QUrl("mailto:a@example.org")});
    EXPECT_TRUE(m.joining()) << "no file: nothing changes";
    EXPECT_EQ(m.tab(), Model::Tab::seal);

    // Before the first desk the files wait in the model; no engine is needed for that.
    Delegate::opened({QUrl("https://example.org/a.pdf"), QUrl::fromLocalFile("/files/a.pdf")});
    // One file URL among others is enough to switch to checking; the web address beside it is
    // dropped.
    EXPECT_FALSE(m.joining());
    EXPECT_EQ(m.tab(), Model::Tab::check);
    EXPECT_TRUE(std::holds_alternative<checking::Ready>(m.checking()));
}

}  // namespace
