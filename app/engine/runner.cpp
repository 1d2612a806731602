/*
 * Runs the engine once per call and turns its output into accepted lines or a single failure.
 * `ask` builds the arguments, opens a wake pipe, starts the process and attaches a cancellation
 * handler; `read` then waits on the output and the pipe together until the output ends, a line
 * fails or the call is cancelled. The handler uses both the process and the pipe, so it has to be
 * detached before either goes.
 */
#include "runner.h"

#include "call_state.h"
#include "lines.h"
#include "process.h"

#include <fcntl.h>
#include <unistd.h>

#include <string_view>

namespace Core {
namespace {

// An engine that gives up: an error, no file list, and no sign of a per-file record.
bool givesUp(const Output& output) {
    const std::string_view text(output.bytes.data(), output.bytes.size());
    // The search is for these exact bytes: {"error":"x","file":"/a"} goes on to `each`, while the
    // same record written with a space before the colon counts as giving up.
    return output.line.error && !output.line.files && text.find(R"("file":)") == std::string_view::npos;
}

std::optional<Failure> read(const Call& call, int output, int wake, const Each& each) {
    Lines lines(output, wake);
    for (;;) {
        switch (lines.next()) {
        case Lines::Next::line: {
            const std::optional<Json> parsed = Json::parse(lines.line());
            if (!parsed) {
                return nothing();
            }
            const std::optional<Line> line = fromObject<Line>(parsed->object());
            if (!line) {
                return nothing();
            }
            // Refers to this round's `line`, so `each` must not keep it after returning.
            const Output accepted{lines.line(), parsed->object(), *line};
            if (givesUp(accepted)) {
                return Trouble{*line->error};
            }
            if (std::optional<Failure> failure = each(accepted)) {
                return failure;
            }
            break;
        }
        case Lines::Next::end:
            // Terminating the engine also ends its output, and that end may be seen before the
            // wake byte. Without this check a cancelled call would pass for a complete one.
            if (call.cancelled()) {
                return Cancelled{};
            }
            return std::nullopt;
        case Lines::Next::woken:
            return Cancelled{};
        case Lines::Next::tooLong:
            return tooLong();
        case Lines::Next::broken:
            return Broken{QStringLiteral("reading the engine's output failed")};
        }
    }
}

}  // namespace

std::optional<Failure> ask(const Call& call, const QStringList& arguments, const QStringList& files, Work work,
                           const Each& each) {
    QStringList all{QStringLiteral("window")};
    all += arguments;
    if (!files.isEmpty()) {
        all += QStringLiteral("--");
        all += files;
    }

    // Non-blocking, so that the handler's write cannot hold up whoever cancels.
    std::optional<Pipe> wake = Pipe::open(O_NONBLOCK);
    if (!wake) {
        return nothing();
    }
    std::variant<Process::Started, Process::Unstarted> start = Process::start(program(), all, work);
    if (const auto* unstarted = std::get_if<Process::Unstarted>(&start)) {
        return *unstarted == Process::Unstarted::tooManyArguments ? tooManyFiles() : nothing();
    }
    Process::Started& started = std::get<Process::Started>(start);
    const std::shared_ptr<Process> process = started.process;
    // Only the number is copied: `wake` still owns the descriptor and, declared before `ending`,
    // closes it after the handler is detached.
    const int ring = wake->write.get();
    call.state()->attach([process, ring] {
        process->terminate();
        const char byte = 0;
        [[maybe_unused]] const ssize_t written = ::write(ring, &byte, 1);
    });

    // Whichever way the reading ends, an exception from `each` included: first the cancellation
    // handler goes, since it writes to the wake pipe, then the engine.
    const struct Ending {
        const Call& call;
        const std::shared_ptr<Process>& process;
        ~Ending() {
            call.state()->detach();
            process->terminate();
        }
    } ending{call, process};

    return read(call, started.output.get(), wake->read.get(), each);
}

}  // namespace Core
