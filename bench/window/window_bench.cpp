// 100,000 answers through the real Core::check into the real check page, offscreen, against a
// bare QListView showing the same names. Each side runs in a process of its own, so that its
// peak memory is its own; the figures come side by side:
//   time from the last answer until the window is idle, peak memory growth over the window
//   before the check, the longest main-thread event while filling and while scrolling end to
//   end, and the main-thread work of a tab switch back to Check.

#include "check/check.h"
#include "core.h"
#include "desktop.h"
#include "model.h"
#include "root/root.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QListView>
#include <QProcess>
#include <QScrollArea>
#include <QScrollBar>
#include <QStringListModel>
#include <QTimer>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <optional>

namespace {

// Times every event the main thread handles.
class TimedApplication final : public QApplication {
public:
    using QApplication::QApplication;

    bool notify(QObject* receiver, QEvent* event) override {
        if (depth_++ > 0) {
            const bool handled = QApplication::notify(receiver, event);
            --depth_;
            return handled;
        }
        QElapsedTimer timer;
        timer.start();
        const bool handled = QApplication::notify(receiver, event);
        const qint64 took = timer.nsecsElapsed();
        --depth_;
        if (took > longest && std::getenv("WINDOW_BENCH_WHO")) {
            std::fprintf(stderr, "%.2f ms: %s, event %d\n", took / 1e6, receiver->metaObject()->className(),
                         int(event->type()));
        }
        longest = std::max(longest, took);
        busy += took;
        ++events;
        return handled;
    }

    void restart() {
        longest = 0;
        busy = 0;
    }

    qint64 longest = 0;  // the longest event since restart(), in nanoseconds
    qint64 busy = 0;     // the time spent in events since restart()
    qint64 events = 0;

private:
    int depth_ = 0;
};

TimedApplication* app() { return static_cast<TimedApplication*>(QCoreApplication::instance()); }

// The resident set now and at its peak, in bytes; the peak can be reset to now.
qint64 statusField(const char* name) {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly)) return 0;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith(name)) return line.mid(qstrlen(name)).trimmed().split(' ').front().toLongLong() * 1024;
    }
    return 0;
}
qint64 resident() { return statusField("VmRSS:"); }
qint64 peakResident() { return statusField("VmHWM:"); }
void resetPeak() {
    QFile refs(QStringLiteral("/proc/self/clear_refs"));
    if (refs.open(QIODevice::WriteOnly)) refs.write("5");
}

// Runs the event loop until a pass of it handles nothing but its own wake-up.
void untilIdle() {
    for (;;) {
        const qint64 before = app()->events;
        QEventLoop loop;
        QTimer::singleShot(0, &loop, &QEventLoop::quit);
        loop.exec();
        if (app()->events - before <= 1) return;
    }
}

void waitUntil(const std::function<bool()>& done) {
    while (!done()) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
}

// Scrolls from top to bottom a view height at a time, each step painted; the longest event.
qint64 scrollEndToEnd(QScrollBar* bar) {
    app()->restart();
    for (int at = bar->minimum(); at < bar->maximum(); at += std::max(1, bar->pageStep())) {
        bar->setValue(at);
        untilIdle();
    }
    bar->setValue(bar->maximum());
    untilIdle();
    return app()->longest;
}

struct Figures {
    double toIdle = 0;      // ms from the last answer to idle
    double memory = 0;      // MB of peak growth
    double fillStall = 0;   // ms, the longest event while the answers came and were shown
    double scrollStall = 0; // ms
    double tabBack = -1;    // ms of main-thread work, when there are tabs
    long widgets = 0;
};

class NoDesktop final : public Desktop {
public:
    void openFile(const QString&) override {}
    void showFile(const QString&, std::function<void()>) override {}
    std::optional<QList<QUrl>> chooseFiles(bool, const QString&) override { return std::nullopt; }
};

Figures page() {
    NoDesktop desktop;
    Model m(desktop);
    Root root(m);
    root.resize(760, 700);
    root.show();
    m.load();
    waitUntil([&] { return m.desk().has_value(); });
    untilIdle();

    const qint64 before = resident();
    resetPeak();
    QElapsedTimer sinceLast;
    QObject::connect(&m, &Model::checkingChanged, [&] {
        if (std::holds_alternative<checking::Answers>(m.checking())) sinceLast.start();
    });
    app()->restart();
    m.check({QStringLiteral("/Users/ann/Documents/Leases")}, false);
    waitUntil([&] { return sinceLast.isValid(); });
    untilIdle();
    Figures figures;
    figures.toIdle = sinceLast.nsecsElapsed() / 1e6;
    figures.fillStall = app()->longest / 1e6;
    figures.scrollStall = scrollEndToEnd(root.scroller()->verticalScrollBar()) / 1e6;
    figures.memory = (peakResident() - before) / 1e6;
    figures.widgets = root.findChildren<QWidget*>().size();

    m.setTab(Model::Tab::seal);
    untilIdle();
    app()->restart();
    m.setTab(Model::Tab::check);
    untilIdle();
    figures.tabBack = app()->busy / 1e6;
    return figures;
}

Figures list() {
    QStringListModel names;
    QListView view;
    view.setModel(&names);
    view.setUniformItemSizes(true);
    view.resize(760, 700);
    view.show();
    untilIdle();

    const qint64 before = resident();
    resetPeak();
    QElapsedTimer sinceLast;
    QObject receiver;
    app()->restart();
    const Call call = Core::check(
        {QStringLiteral("/Users/ann/Documents/Leases")}, [](int, int) {}, &receiver,
        [&](Result<Core::Checked> result) {
            sinceLast.start();
            QStringList shown;
            if (result.ok()) {
                shown.reserve(result.value().answers.size());
                for (const Answer& answer : result.value().answers) shown.append(answer.name);
            }
            names.setStringList(shown);
        });
    waitUntil([&] { return sinceLast.isValid(); });
    untilIdle();
    Figures figures;
    figures.toIdle = sinceLast.nsecsElapsed() / 1e6;
    figures.fillStall = app()->longest / 1e6;
    figures.scrollStall = scrollEndToEnd(view.verticalScrollBar()) / 1e6;
    figures.memory = (peakResident() - before) / 1e6;
    figures.widgets = view.findChildren<QWidget*>().size();
    return figures;
}

void print(const Figures& f) {
    std::printf("%.1f %.1f %.2f %.2f %.2f %ld\n", f.toIdle, f.memory, f.fillStall, f.scrollStall, f.tabBack, f.widgets);
}

std::optional<Figures> run(const QString& side) {
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QCoreApplication::applicationFilePath(), {side});
    if (!child.waitForFinished(-1) || child.exitCode() != 0) return std::nullopt;
    const QList<QByteArray> parts = child.readAllStandardOutput().trimmed().split(' ');
    if (parts.size() != 6) return std::nullopt;
    return Figures{parts[0].toDouble(), parts[1].toDouble(), parts[2].toDouble(),
                   parts[3].toDouble(), parts[4].toDouble(), parts[5].toLong()};
}

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    TimedApplication application(argc, argv);
    const QString side = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString();
    if (side == QLatin1String("page")) {
        print(page());
        return 0;
    }
    if (side == QLatin1String("list")) {
        print(list());
        return 0;
    }
    const std::optional<Figures> checkPage = run(QStringLiteral("page"));
    const std::optional<Figures> bare = run(QStringLiteral("list"));
    if (!checkPage || !bare) {
        std::fprintf(stderr, "a side of the benchmark did not finish\n");
        return 1;
    }
    std::printf("100,000 answers         %12s %12s\n", "check page", "QListView");
    std::printf("last answer to idle     %9.1f ms %9.1f ms\n", checkPage->toIdle, bare->toIdle);
    std::printf("peak memory growth      %9.1f MB %9.1f MB\n", checkPage->memory, bare->memory);
    std::printf("longest stall, filling  %9.2f ms %9.2f ms\n", checkPage->fillStall, bare->fillStall);
    std::printf("longest stall, scrolling%9.2f ms %9.2f ms\n", checkPage->scrollStall, bare->scrollStall);
    std::printf("tab back to Check       %9.2f ms %12s\n", checkPage->tabBack, "-");
    std::printf("widgets                 %12ld %12ld\n", checkPage->widgets, bare->widgets);
    return 0;
}
