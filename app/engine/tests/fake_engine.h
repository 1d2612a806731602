#pragma once

// Fake engines for tests, and a way to wait for a Core call.
//
// Core finds the engine two folders up from the running executable, so a test that starts the
// engine must run inside a bundle of its own. In CMake:
//
//     add_executable(model_tests model_tests.cpp)
//     target_link_libraries(model_tests PRIVATE model fake_engine core_test_main)
//     tolvane_bundle_test(model_tests)
//
// `tolvane_bundle_test` puts the executable at test-bundles/<target>/Contents/MacOS/<target> and
// registers it as one test, so its cases run one after another and share the one engine place.
// `core_test_main` is a GoogleTest main that makes a QCoreApplication first (write a main of
// your own when the tests need a QApplication).
//
// In a test, install the engine's behaviour, then start the Core call:
//
//     fake::prints({R"({"mode":"ready","practice":false,"canCheck":true,"canSeal":true})"});
//     auto result = fake::await<Desk>([](QObject* r, Core::Done<Desk> d) { return Core::state(r, d); });
//     EXPECT_EQ(fake::arguments(), QStringList({"window", "state"}));
//
// Each install replaces the engine in one step, so an engine still running from an earlier case
// keeps its own script. This header also teaches GoogleTest to print a QString as text.

#include "core.h"

#include <QByteArray>
#include <QEventLoop>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <ostream>

inline void PrintTo(const QString& text, std::ostream* out) {
    *out << '"' << text.toStdString() << '"';
}

namespace fake {

// How a fake engine ends once it has printed its output.
enum class Then {
    exits,   // exits with the script's status
    stalls,  // prints nothing more and waits until it is terminated
    closes,  // closes its output, then waits until it is terminated
    dies,    // kills itself at once (SIGKILL), for instance in the middle of a line
    deaf,    // prints nothing more, ignores SIGTERM and waits until it is killed
};

struct Script {
    QByteArray output;  // printed exactly as given, byte for byte
    Then then = Then::exits;
    int status = 0;
};

// The engine's place in this test bundle: where Core looks for it.
QString enginePath();

// An engine that records its arguments, prints the script's output and ends as it says.
void install(const Script& script);

// Prints each line followed by a line feed, then exits with `status`.
void prints(const QList<QByteArray>& lines, int status = 0);
// Prints each line followed by a line feed, then waits until it is terminated.
void stalls(const QList<QByteArray>& lines = {});
// Waits, printing nothing, and ignores SIGTERM: only SIGKILL ends it.
void ignoresTermination();
// Prints `output` from the engine's own process and exits, so that killing the engine cuts the
// output wherever the writing has got to.
void floods(const QByteArray& output);
// Prints `bytes` bytes of "x" with no line feed, then exits.
void printsHugeLine(qint64 bytes);
// Prints "x" without end and never a line feed.
void printsEndlessLine();
// Prints `line` and a line feed again and again, without end.
void printsForever(const QByteArray& line);
// Waits until `path` exists, then prints each line followed by a line feed and exits.
void waitsFor(const QString& path, const QList<QByteArray>& lines);
// Seals like a plain engine that writes in place: for each file after "--", writes a copy of it
// at `<file>.sealed`, pauses, adds the line "sealed" to the copy and prints the copy's Sealed
// record. A copy cut short lacks the last line.
void sealsSlowly();
// Exits at once, printing nothing.
void exitsAtOnce();
// Runs `body`, shell commands of the test's own, once its start and arguments are recorded.
void runs(const QByteArray& body);
// A file in the engine's place that cannot be executed.
void notExecutable();
// No file in the engine's place.
void missing();

// The arguments the most recently started fake engine was given, its own path left out, as
// strings of path bytes (path_bytes.h).
QStringList arguments();
// Where the most recently started fake engine's standard input and standard error led, and the
// folder it ran in, one a line.
QStringList surroundings();
// The process ids of the fake engines started since the last install, in the order they started.
QList<qint64> started();
// The process id of the most recently started fake engine; 0 until one has started.
qint64 pid();
// Whether process `pid` is gone altogether: ended and reaped, so not even a zombie is left.
bool gone(qint64 pid);
// Whether process `pid` ignores SIGTERM, as the kernel records it.
bool ignoresSigterm(qint64 pid);

// Waits, handling events, for something another process or thread does; false when it has not
// happened after a minute, a deadline no slow machine should miss.
bool eventually(const std::function<bool()>& condition);

// Starts a Core call with a receiver of its own and runs the event loop until `done` is called.
template <class T>
Result<T> await(const std::function<Call(QObject* receiver, Core::Done<T> done)>& start) {
    QObject receiver;
    QEventLoop loop;
    std::optional<Result<T>> outcome;
    start(&receiver, [&](Result<T> result) {
        outcome.emplace(std::move(result));
        loop.quit();
    });
    if (!outcome) {
        loop.exec();
    }
    return std::move(*outcome);
}

}  // namespace fake
