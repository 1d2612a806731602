#pragma once

#include "call.h"
#include "core.h"
#include "decoding.h"
#include "failure.h"
#include "process.h"
#include "records.h"

#include <QByteArrayView>
#include <QStringList>

#include <functional>
#include <optional>

namespace Core {

// One accepted output line: its bytes, parsed once, and read as the envelope.
struct Output {
    QByteArrayView bytes;
    Json::Object object;
    const Line& line;
};

// Handles one line; a failure ends the command with it.
using Each = std::function<std::optional<Failure>(const Output& output)>;

using Work = Process::Work;

// Runs the engine once with "window", `arguments` and, when there are files, "--" and the files,
// and hands every accepted line to `each`, in order, one at a time. Nothing when the output
// ended well; the failure otherwise. The engine is terminated on every way out.
std::optional<Failure> ask(const Call& call, const QStringList& arguments, const QStringList& files, Work work,
                           const Each& each);

// Runs `ask` without files; the record the output ended with, which must be an `R`.
template <class R>
Result<R> one(const Call& call, const QStringList& arguments, Work work) {
    std::optional<R> last;
    const std::optional<Failure> failure = ask(call, arguments, {}, work, [&](const Output& output) {
        last = fromObject<R>(output.object);
        return std::optional<Failure>();
    });
    if (failure) {
        return *failure;
    }
    if (!last) {
        return nothing();
    }
    return std::move(*last);
}

}  // namespace Core
