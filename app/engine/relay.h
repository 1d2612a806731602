#pragma once

#include "call.h"

#include <QObject>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>

// Carries calls from a worker thread to the receiver's thread, and drops them once the receiver
// is gone. Made on the receiver's thread. An anchor, a child of the receiver, closes the mailbox
// when the receiver is destroyed; calls posted before that are discarded with the receiver's
// pending events, and none can be posted after.
class Relay final {
public:
    // How many posted calls may wait for the receiver before `post` waits too, so that an engine
    // that prints without end cannot fill the memory with calls the receiver has no time for.
    static constexpr int maxPending = 4096;

    explicit Relay(QObject* receiver);

    // Runs `call` on the receiver's thread, unless the receiver is gone by then. Waits while
    // `maxPending` calls are still on their way, unless `owner` is cancelled.
    void post(std::function<void()> call, const Call& owner) const;
    // Posts the last call; the relay carries nothing after it.
    void finish(std::function<void()> call) const;

private:
    struct Mailbox {
        std::mutex mutex;
        std::condition_variable delivered;
        QObject* receiver = nullptr;
        QObject* anchor = nullptr;
        std::atomic<int> pending = 0;
    };

    class Anchor;

    std::shared_ptr<Mailbox> mailbox_;
};
