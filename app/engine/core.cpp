/*
 * Starts each engine operation on its own detached thread and brings its outcome back to the
 * receiver. The operations build their argument list and go through `started`, directly or by way
 * of `single`, which makes the shared call state, runs the work and posts `done` through the
 * relay. A check feeds each output line to a CheckRun and asks it for the result afterwards, while
 * a seal collects records and fills in the files that got none. The fixed sentences and the engine
 * path are made on first use and kept until the process ends.
 */
#include "core.h"

#include "call_state.h"
#include "check_run.h"
#include "engines.h"
#include "lines.h"
#include "process.h"
#include "relay.h"
#include "runner.h"

#include <QDir>
#include <QFileInfo>
#include <QSet>

#ifndef __linux__
#include <QCoreApplication>
#endif

#include <exception>
#include <thread>

namespace Core {
namespace {

// The running executable. On Linux it is known without a QCoreApplication.
QString runningExecutable() {
#ifdef __linux__
    return QFileInfo(QStringLiteral("/proc/self/exe")).symLinkTarget();
#else
    return QCoreApplication::applicationFilePath();
#endif
}

// Runs `work` on a thread of its own (an engine call has no time limit, so none may wait for a
// free thread) and hands its outcome to `done` on the receiver's thread. Once the call is
// cancelled, `done` receives Cancelled, even when the work finished first.
template <class T>
Call started(QObject* receiver, Done<T> done, std::function<Result<T>(const Call&, const Relay&)> work) {
    const Call call(std::make_shared<Call::State>());
    const Relay relay(receiver);
    // Counted from here, on the caller's thread, so that a window closing now waits for it.
    auto counted = std::make_unique<Process::Counted>();
    // The lambda is mutable because it moves its captures out and resets `counted`; being
    // detached, the thread must own everything it uses.
    std::thread([call, relay, done = std::move(done), work = std::move(work), counted = std::move(counted)]() mutable {
        // A bad engine can ask for more room than there is (a file list of millions of names);
        // that fails its call, not the application.
        Result<T> result = Broken{QStringLiteral("the call stopped on an exception")};
        // The Broken value set above stays in place when the work throws a standard exception, so
        // there is still an outcome to hand over.
        try {
            result = work(call, relay);
        } catch (const std::exception&) {
        }
        // Whether the call was cancelled is asked when this closure runs, not when the work ends,
        // so a cancel made in between still turns a finished result into Cancelled.
        relay.finish([call, done = std::move(done), result = std::move(result)]() mutable {
            if (call.cancelled()) {
                done(Cancelled{});
            } else {
                done(std::move(result));
            }
        });
        // Dropped only after the outcome has been handed to the relay, so the call counts as
        // running until then.
        counted.reset();
    }).detach();
    return call;
}

template <class R>
Call single(const QStringList& arguments, Work work, QObject* receiver, Done<R> done) {
    return started<R>(receiver, std::move(done),
                      [arguments, work](const Call& call, const Relay&) { return one<R>(call, arguments, work); });
}

Result<Checked> checked(const Call& call, const Relay& relay, const QStringList& files, const Progress& progress) {
    CheckRun run(call, relay, progress);
    // The handler holds `run` by reference, so `ask` must be done with it before this function
    // returns.
    const std::optional<Failure> failure =
        ask(call, {QStringLiteral("check")}, files, Work::reads, [&run](const Output& output) { return run.handle(output); });
    return run.result(failure);
}

Sealed notSealed(const QString& path) {
    Sealed sealed;
    sealed.file = path;
    sealed.name = nameOf(path);
    sealed.ok = false;
    sealed.error = QStringLiteral("This file was not sealed. Try again.");
    return sealed;
}

// The records come in the engine's order, followed by a failed entry for each requested path that
// got none, in request order. For files a, b, c and records for c and a, the result is c, a, b.
// Paths are compared as exact strings.
Result<QList<Sealed>> sealed(const Call& call, const QStringList& arguments, const QStringList& files) {
    QList<Sealed> results;
    const std::optional<Failure> failure = ask(call, arguments, files, Work::writes, [&](const Output& output) {
        // A line that does not decode as a sealed record is skipped and does not end the run.
        if (std::optional<Sealed> record = fromObject<Sealed>(output.object)) {
            results.append(std::move(*record));
        }
        return std::optional<Failure>();
    });
    if (failure) {
        return *failure;
    }
    QSet<QString> answered;
    for (const Sealed& record : results) {
        answered.insert(record.file);
    }
    for (const QString& path : files) {
        if (!answered.contains(path)) {
            results.append(notSealed(path));
        }
    }
    return results;
}

}  // namespace

// From /x/Contents/bin/app the directory is /x/Contents/bin, two levels up is /x, and the helper's
// path is added to that.
const QString& program() {
    // Never destroyed: worker threads may still start an engine while the application exits.
    static const QString* const path = new QString(
        QDir::cleanPath(QFileInfo(runningExecutable()).absolutePath() + QStringLiteral("/../..")) +
        QStringLiteral("/Contents/Helpers/corvellseal"));
    return *path;
}

const Trouble& nothing() {
    static const Trouble* const generic = new Trouble{QStringLiteral(
        "Tolvane could not finish this. Nothing was confirmed. Try again, and if it keeps happening, install "
        "Tolvane again.")};
    return *generic;
}

// The shift turns the limit from bytes into whole MiB for the sentence: 33554432 >> 20 gives 32.
const Trouble& tooLong() {
    static const Trouble* const sentence = new Trouble{
        QStringLiteral("The engine's answer was more than Tolvane takes in at once (%1 MiB in one line), so nothing "
                       "was confirmed. Try again with fewer files.")
            .arg(Lines::defaultLimit >> 20)};
    return *sentence;
}

const Trouble& tooManyFiles() {
    static const Trouble* const sentence = new Trouble{
        QStringLiteral("There were more files than Tolvane can pass on at once, so nothing was done. Try again with "
                       "fewer files, or with the folder they are in.")};
    return *sentence;
}

Call state(QObject* receiver, Done<Desk> done) {
    return single<Desk>({QStringLiteral("state")}, Work::reads, receiver, std::move(done));
}

Call practice(bool on, QObject* receiver, Done<Desk> done) {
    return single<Desk>({on ? QStringLiteral("practice") : QStringLiteral("stop-practice")}, Work::writes,
                        receiver, std::move(done));
}

Call plan(const QString& line, QObject* receiver, Done<Plan> done) {
    return single<Plan>({QStringLiteral("read-line"), QStringLiteral("--line"), line}, Work::reads, receiver,
                        std::move(done));
}

Call join(const QString& line, const QString& department, QObject* receiver, Done<Desk> done) {
    return single<Desk>(
        {QStringLiteral("join"), QStringLiteral("--line"), line, QStringLiteral("--department"), department},
        Work::writes, receiver, std::move(done));
}

Call check(const QStringList& files, Progress progress, QObject* receiver, Done<Checked> done) {
    return started<Checked>(receiver, std::move(done),
                            [files, progress = std::move(progress)](const Call& call, const Relay& relay) {
                                return checked(call, relay, files, progress);
                            });
}

Call seal(const QStringList& files, const std::optional<QString>& what, const QString& madeFor,
          const QString& madeBy, QObject* receiver, Done<QList<Sealed>> done) {
    QStringList arguments{QStringLiteral("seal"), QStringLiteral("--made-for"), madeFor,
                          QStringLiteral("--made-by"), madeBy};
    // An absent and an empty text are treated alike: the option is left out rather than passed
    // with an empty value.
    if (what && !what->isEmpty()) {
        arguments << QStringLiteral("--what") << *what;
    }
    return started<QList<Sealed>>(receiver, std::move(done), [arguments, files](const Call& call, const Relay&) {
        return sealed(call, arguments, files);
    });
}

void close(std::function<void()> idle) {
    Process::close(std::move(idle));
}

}  // namespace Core
