#include "check_run.h"

namespace Core {

CheckRun::CheckRun(const Call& call, const Relay& relay, const Progress& progress)
    : call_(call), relay_(relay), progress_(progress ? std::make_shared<const Progress>(progress) : nullptr) {}

std::optional<Failure> CheckRun::handle(const Output& output) {
    const Line& line = output.line;
    if (line.files) {
        names_ = *line.files;
        // The result holds one answer per listed file, however the run ends.
        answers_.reserve(names_.size());
    } else if (!line.done.value_or(false)) {
        if (std::optional<Failure> failure = accept(output.object)) {
            return failure;
        }
    } else {
        done_ = true;
        summary_ = line.summary.value_or(QString());
    }
    report();
    return std::nullopt;
}

// Takes the answer only when it is for the next listed file and its signals agree.
std::optional<Failure> CheckRun::accept(Json::Object object) {
    std::optional<Answer> answer = fromObject<Answer>(object);
    if (!answer) {
        return Broken{QStringLiteral("an answer did not decode")};
    }
    if (answers_.size() >= names_.size() || answer->file != names_.at(answers_.size()) || !answer->sound()) {
        return nothing();
    }
    // The listed name is kept, so that the path is held once for the list and the answer.
    answer->file = names_.at(answers_.size());
    texts_.share(*answer);
    answers_.append(std::move(*answer));
    return std::nullopt;
}

void CheckRun::report() const {
    if (!progress_) {
        return;
    }
    relay_.post(
        [call = call_, progress = progress_, accepted = int(answers_.size()), total = int(names_.size())] {
            if (!call.cancelled()) {
                (*progress)(accepted, total);
            }
        },
        call_);
}

Result<Checked> CheckRun::result(const std::optional<Failure>& failure) {
    if (failure && isCancelled(*failure)) {
        return Cancelled{};
    }
    if (names_.isEmpty()) {
        // Before the file list, only the engine's own sentence is worth passing on.
        if (failure && std::holds_alternative<Trouble>(*failure)) {
            return *failure;
        }
        return nothing();
    }
    // Once the list is known, a failure is dropped: what was accepted stands, and a check that
    // did not reach its end says so.
    if (answers_.size() < names_.size() || !done_) {
        return stoppedEarly();
    }
    return Checked{std::move(answers_), summary_};
}

// The accepted answers, then a "Not checked" answer for every listed file after them.
Checked CheckRun::stoppedEarly() {
    for (qsizetype at = answers_.size(); at < names_.size(); ++at) {
        answers_.append(Answer::nothing(names_.at(at)));
    }
    return {std::move(answers_), QStringLiteral("The check stopped early")};
}

}  // namespace Core
