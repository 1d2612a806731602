#pragma once

#include "call.h"

#include <functional>
#include <mutex>

// What a call's copies share: whether it was cancelled, and what cancelling must do while its
// engine runs. The handler runs under the lock, so once `detach` returns it never runs again.
struct Call::State {
    // Keeps `handler` until `detach`; runs it at once when the call is already cancelled.
    void attach(std::function<void()> handler);
    void detach();

    std::mutex mutex;
    bool cancelled = false;
    std::function<void()> onCancel;
};
