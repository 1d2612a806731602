#pragma once

#include "fd.h"

#include <QString>
#include <QStringList>

#include <sys/types.h>

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <variant>

// One started engine. It is reaped in the background the moment it ends, so no zombie stays and
// nobody waits for it; until then it may be terminated from any thread, and never after, when
// its process id may already belong to someone else.
class Process final : public std::enable_shared_from_this<Process> {
public:
    // What an engine is for. One that reads (a check, a load, a plan) is stopped when the
    // application closes; one that writes (a seal, a join, a practice change) runs to its end.
    enum class Work { reads, writes };

    struct Started {
        std::shared_ptr<Process> process;
        Fd output;
    };

    // Counts one engine call from before its engine starts until its outcome is handed on, so
    // that closing also waits for a call whose engine has yet to start.
    class Counted final {
    public:
        Counted();
        ~Counted();
        Counted(const Counted&) = delete;
        Counted& operator=(const Counted&) = delete;
    };

    // Why an engine was not started: the system refused its arguments as too long together (a
    // great many files), or anything else, the application closing included.
    enum class Unstarted { failed, tooManyArguments };

    // Runs `program` with `arguments`; standard input and standard error are the null device and
    // standard output is the pipe handed back. Not started when it cannot be, or when the
    // application is closing and the engine would only read.
    static std::variant<Started, Unstarted> start(const QString& program, const QStringList& arguments, Work work);

    // For when the window has gone: terminates every engine that reads and starts no other, and
    // lets every engine that writes run to its end. Calls `idle` once, on whichever thread gets
    // there, when no counted call is left and every engine has ended and been reaped; from then
    // on no engine starts at all. Returns at once.
    static void close(std::function<void()> idle);

    Process(pid_t pid, Work work) : pid_(pid), work_(work) {}

    // Sends SIGTERM, unless the engine has already ended, and SIGKILL if it is still running
    // after the grace period, so that an engine that ignores SIGTERM is not left behind.
    void terminate();

private:
    void kill();
    void reap();

    const pid_t pid_;
    const Work work_;
    std::mutex mutex_;
    bool ended_ = false;
    bool terminated_ = false;
};
