#include "desktop.h"
#include "fake_engine.h"
#include "model.h"
#include "tolvane.h"
#include "window.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

struct NoDesktop final : Desktop {
    void openFile(const QString&) override {}
    void showFile(const QString&, std::function<void()>) override {}
    std::optional<QList<QUrl>> chooseFiles(bool, const QString&) override { return std::nullopt; }
};

using fake::eventually;

bool allGone(const QList<qint64>& pids) {
    return std::all_of(pids.begin(), pids.end(), fake::gone);
}

QByteArray contents(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(missing)");
}

// One case, since the application quits only once.
TEST(Quit, ClosingTheWindowStopsEveryCheckAndLoadAndLetsTheSealWriteEveryCopy) {
    NoDesktop desktop;
    Model m(desktop);
    QTemporaryDir folder;
    QStringList files;
    for (const char* name : {"a.pdf", "b.jpg", "c.docx", "d.pdf"}) {
        files.append(folder.filePath(name));
        QFile file(files.last());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QByteArray("the bytes of ") + name + "\n");
    }
    fake::sealsSlowly();
    m.seal(files, std::nullopt, "Ana", "Ben");
    ASSERT_TRUE(eventually([] { return fake::started().size() == 1; }));
    const qint64 sealer = fake::pid();

    fake::stalls({R"({"files":["/files/a.pdf"]})"});
    m.check({"/files/a.pdf"}, false);
    ASSERT_TRUE(eventually([] { return fake::started().size() == 1; }));
    QList<qint64> readers = fake::started();
    // This one ignores SIGTERM.
    fake::ignoresTermination();
    m.load();
    ASSERT_TRUE(eventually([] { return fake::started().size() == 1; }));
    readers += fake::started();

    Window window(new QWidget);
    window.show();
    QTimer::singleShot(0, &window, &QWidget::close);
    // Far beyond any real wait: a quit that never comes fails here and says what is left.
    QTimer::singleShot(60'000, qApp, [] { QCoreApplication::exit(1); });
    EXPECT_EQ(QApplication::exec(), 0);

    // By the time the application has finished, no engine is left, and every copy is whole.
    EXPECT_TRUE(allGone(readers));
    EXPECT_TRUE(fake::gone(sealer));
    for (const QString& file : files) {
        EXPECT_EQ(contents(file + ".sealed"), contents(file) + "sealed\n") << file.toStdString();
    }

    // A call made now starts no engine: the engine would stall for ever, yet the call finishes.
    fake::stalls();
    bool finished = false;
    m.load([&] { finished = true; });
    EXPECT_TRUE(eventually([&] { return finished; }));
    EXPECT_EQ(m.trouble(), Core::nothing().words);
    EXPECT_TRUE(fake::started().isEmpty());
}

}  // namespace

// The application type itself, so the test quits the way Tolvane does.
int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    Tolvane application(argc, argv);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
