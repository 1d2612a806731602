#pragma once

#include "call.h"
#include "core.h"
#include "relay.h"
#include "runner.h"
#include "shared_texts.h"

#include <memory>
#include <optional>

namespace Core {

// One running check: the engine's file list, the answers accepted so far, and whether the
// closing line came. Only the line handler and, after the run, `result` touch it.
class CheckRun final {
public:
    CheckRun(const Call& call, const Relay& relay, const Progress& progress);

    // Handles one line of the engine's output, then posts a progress report.
    std::optional<Failure> handle(const Output& output);
    // What the check gives once the run has ended, well or with `failure`.
    Result<Checked> result(const std::optional<Failure>& failure);

private:
    std::optional<Failure> accept(Json::Object object);
    void report() const;
    Checked stoppedEarly();

    const Call call_;
    const Relay relay_;
    // Shared, so that posting a report never copies the caller's callback.
    const std::shared_ptr<const Progress> progress_;
    QStringList names_;
    QList<Answer> answers_;
    SharedTexts texts_;
    QString summary_;
    bool done_ = false;
};

}  // namespace Core
