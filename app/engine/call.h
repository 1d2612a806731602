#pragma once

#include <memory>

// A handle on one running engine call. Copies share the same call. Cancelling is safe from any
// thread and at any time, also before the engine started or after it ended.
class Call {
public:
    struct State;

    Call();
    explicit Call(std::shared_ptr<State> state);

    void cancel() const;
    bool cancelled() const;

    const std::shared_ptr<State>& state() const { return state_; }

private:
    std::shared_ptr<State> state_;
};
