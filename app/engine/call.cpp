/*
 * Cancels a call through the state its copies share; an empty call ignores `cancel` and reads as
 * not cancelled.
 */
#include "call.h"

#include "call_state.h"

Call::Call() = default;

Call::Call(std::shared_ptr<State> state) : state_(std::move(state)) {}

void Call::cancel() const {
    if (!state_) {
        return;
    }
    std::lock_guard lock(state_->mutex);
    if (state_->cancelled) {
        return;
    }
    state_->cancelled = true;
    // The lock is still held here and is not recursive, so a handler must not use this call.
    if (state_->onCancel) {
        state_->onCancel();
    }
}

bool Call::cancelled() const {
    if (!state_) {
        return false;
    }
    std::lock_guard lock(state_->mutex);
    return state_->cancelled;
}

void Call::State::attach(std::function<void()> handler) {
    std::lock_guard lock(mutex);
    if (cancelled) {
        handler();
    }
    onCancel = std::move(handler);
}

void Call::State::detach() {
    std::lock_guard lock(mutex);
    onCancel = nullptr;
}
