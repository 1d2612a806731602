// Answers per second through Core::check against the floor (reading the same bytes from a pipe
// line by line and nothing else), and how long each progress report holds the main thread.

#include "core.h"
#include "decoding.h"
#include "json.h"
#include "fd.h"
#include "process.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QEventLoop>

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <optional>

namespace {

constexpr int answersPrinted = 100000;

// Times every event the main thread handles, and keeps the longest progress report.
class TimedApplication final : public QCoreApplication {
public:
    using QCoreApplication::QCoreApplication;

    bool notify(QObject* receiver, QEvent* event) override {
        reporting = false;
        QElapsedTimer timer;
        timer.start();
        const bool handled = QCoreApplication::notify(receiver, event);
        const qint64 took = timer.nsecsElapsed();
        if (reporting) {
            longestReport = std::max(longestReport, took);
            ++reports;
            reportsOver1ms += took > 1'000'000;
        } else if (event->type() == QEvent::MetaCall) {
            longestOther = std::max(longestOther, took);
        }
        return handled;
    }

    bool reporting = false;
    qint64 longestReport = 0;
    qint64 longestOther = 0;
    qint64 reports = 0;
    qint64 reportsOver1ms = 0;
};

TimedApplication* application() {
    return static_cast<TimedApplication*>(QCoreApplication::instance());
}

// With argument 0 the check runs without a progress callback, to show what the reports cost.
// Dropping the answers afterwards is the receiver's work, like keeping them, so it is timed on
// its own (drop_ms, the mean per check) and left out of the check's time.
void check(benchmark::State& state) {
    const Core::Progress progress = [](int, int) { application()->reporting = true; };
    application()->longestReport = 0;
    application()->longestOther = 0;
    application()->reports = 0;
    application()->reportsOver1ms = 0;
    qsizetype answers = 0;
    qint64 dropping = 0;
    for (auto _ : state) {
        QObject receiver;
        QEventLoop loop;
        std::optional<Result<Core::Checked>> outcome;
        Core::check(
            {"/Users/ann/Documents/Leases"}, state.range(0) ? progress : Core::Progress(), &receiver,
            [&](Result<Core::Checked> result) {
                outcome.emplace(std::move(result));
                loop.quit();
            });
        loop.exec();
        if (!outcome->ok() || outcome->value().answers.size() != answersPrinted) {
            state.SkipWithError("the check did not give every answer");
            return;
        }
        answers += outcome->value().answers.size();
        state.PauseTiming();
        QElapsedTimer drop;
        drop.start();
        outcome.reset();
        dropping += drop.nsecsElapsed();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(answers);
    state.counters["drop_ms"] = dropping / 1e6 / double(state.iterations());
    state.counters["longest_report_us"] = application()->longestReport / 1000.0;
    state.counters["longest_done_us"] = application()->longestOther / 1000.0;
    state.counters["reports_per_check"] = application()->reports / double(state.iterations());
    state.counters["reports_over_1ms"] = double(application()->reportsOver1ms);
}

// Reads the engine's output line by line with the C library, handing each line to `each`.
template <class Each>
qsizetype readLines(Each each) {
    auto started =
        Process::start(Core::program(), {"window", "check", "--", "/Users/ann/Documents/Leases"}, Process::Work::reads);
    FILE* output = fdopen(::dup(std::get<Process::Started>(started).output.get()), "r");
    char* line = nullptr;
    size_t size = 0;
    qsizetype read = 0;
    ssize_t length = 0;
    while ((length = getline(&line, &size, output)) > 0) {
        each(QByteArrayView(line, length - 1));
        ++read;
    }
    std::free(line);
    std::fclose(output);
    return read - 2;  // the file list and the closing line are no answers
}

void floor(benchmark::State& state) {
    qsizetype answers = 0;
    for (auto _ : state) {
        answers += readLines([](QByteArrayView line) { benchmark::DoNotOptimize(line.data()); });
    }
    state.SetItemsProcessed(answers);
}

// The floor plus the JSON parser alone, to show what parsing costs on its own.
void parse(benchmark::State& state) {
    qsizetype answers = 0;
    for (auto _ : state) {
        answers += readLines([](QByteArrayView line) { benchmark::DoNotOptimize(Json::parse(line)); });
    }
    state.SetItemsProcessed(answers);
}

// The floor plus parsing and decoding every answer into the list a check gives, on this thread
// alone: what the records cost whatever carries them.
void records(benchmark::State& state) {
    qsizetype answers = 0;
    for (auto _ : state) {
        QList<Answer> decoded;
        decoded.reserve(answersPrinted);
        readLines([&](QByteArrayView line) {
            const std::optional<Json> json = Json::parse(line);
            const std::optional<Line> envelope = fromObject<Line>(json->object());
            if (!envelope->files && !envelope->done) {
                decoded.append(*fromObject<Answer>(json->object()));
            }
        });
        answers += decoded.size();
        state.PauseTiming();
        decoded = {};
        state.ResumeTiming();
    }
    state.SetItemsProcessed(answers);
}

BENCHMARK(floor)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2);
BENCHMARK(parse)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2);
BENCHMARK(records)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2);
BENCHMARK(check)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2);

}  // namespace

int main(int argc, char** argv) {
    TimedApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
