#include "desktop.h"
#include "fake_engine.h"
#include "model.h"
#include "tolvane.h"
#include "window.h"

#include <QTimer>

#include <gtest/gtest.h>

namespace {

struct NoDesktop final : Desktop {
    void openFile(const QString&) override {}
    void showFile(const QString&) override {}
    std::optional<QList<QUrl>> chooseFiles(bool, const QString&) override { return std::nullopt; }
};

using fake::eventually;

bool allGone(const QList<qint64>& pids) {
    return std::all_of(pids.begin(), pids.end(), fake::gone);
}

TEST(Quit, ClosingTheWindowWhileEnginesRunLeavesNoEngineBehind) {
    NoDesktop desktop;
    Model m(desktop);
    fake::stalls({R"({"files":["/files/a.pdf"]})"});
    m.check({"/files/a.pdf"}, false);
    ASSERT_TRUE(eventually([] { return fake::started().size() == 1; }));
    QList<qint64> running = fake::started();
    // These two ignore SIGTERM.
    fake::ignoresTermination();
    m.seal({"/files/b.pdf"}, std::nullopt, "Ana", "Ben");
    m.load();
    ASSERT_TRUE(eventually([] { return fake::started().size() == 2; }));
    running += fake::started();

    Window window(new QWidget);
    window.show();
    QTimer::singleShot(0, &window, &QWidget::close);
    EXPECT_EQ(QApplication::exec(), 0);
    // Gone by the time the application has finished quitting, not some time after.
    EXPECT_TRUE(allGone(running));

    // A call that starts its engine while the application is closing ends it at once: the
    // engine would stall for ever, yet the call finishes.
    bool finished = false;
    m.load([&] { finished = true; });
    EXPECT_TRUE(eventually([&] { return finished; }));
    EXPECT_EQ(m.trouble(), Core::nothing().words);
}

}  // namespace

// The application type itself, so the test quits the way Tolvane does.
int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    Tolvane application(argc, argv);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
