#pragma once

#include <QObject>

#include <functional>
#include <memory>
#include <mutex>

// Carries calls from a worker thread to the receiver's thread, and drops them once the receiver
// is gone. Made on the receiver's thread. An anchor, a child of the receiver, closes the mailbox
// when the receiver is destroyed; calls posted before that are discarded with the receiver's
// pending events, and none can be posted after.
class Relay final {
public:
    explicit Relay(QObject* receiver);

    // Runs `call` on the receiver's thread, unless the receiver is gone by then.
    void post(std::function<void()> call) const;
    // Posts the last call; the relay carries nothing after it.
    void finish(std::function<void()> call) const;

private:
    struct Mailbox {
        std::mutex mutex;
        QObject* receiver = nullptr;
        QObject* anchor = nullptr;
    };

    class Anchor;

    std::shared_ptr<Mailbox> mailbox_;
};
