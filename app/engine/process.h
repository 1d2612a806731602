#pragma once

#include "fd.h"

#include <QString>
#include <QStringList>

#include <sys/types.h>

#include <memory>
#include <mutex>
#include <optional>

// One started engine. It is reaped in the background the moment it ends, so no zombie stays and
// nobody waits for it; until then it may be terminated from any thread, and never after, when
// its process id may already belong to someone else.
class Process final : public std::enable_shared_from_this<Process> {
public:
    struct Started {
        std::shared_ptr<Process> process;
        Fd output;
    };

    // Runs `program` with `arguments`; standard input and standard error are the null device and
    // standard output is the pipe handed back. Nothing when it cannot be started.
    static std::optional<Started> start(const QString& program, const QStringList& arguments);

    // Sends SIGTERM to every engine still running, and to every engine started from now on.
    // Returns once they have all ended; any still running after the grace period are killed.
    static void terminateAll();

    explicit Process(pid_t pid) : pid_(pid) {}

    // Sends SIGTERM, unless the engine has already ended, and SIGKILL if it is still running
    // after the grace period, so that an engine that ignores SIGTERM is not left behind.
    void terminate();

private:
    void kill();
    void reap();

    const pid_t pid_;
    std::mutex mutex_;
    bool ended_ = false;
    bool terminated_ = false;
};
