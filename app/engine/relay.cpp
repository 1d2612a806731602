#include "relay.h"

#include <chrono>

// Lives as long as the relay's receiver, or until its last call, and tells the mailbox.
class Relay::Anchor final : public QObject {
public:
    Anchor(QObject* receiver, std::shared_ptr<Mailbox> mailbox) : QObject(receiver), mailbox_(std::move(mailbox)) {}

    ~Anchor() override {
        {
            std::lock_guard lock(mailbox_->mutex);
            mailbox_->receiver = nullptr;
            mailbox_->anchor = nullptr;
        }
        mailbox_->delivered.notify_all();
    }

private:
    std::shared_ptr<Mailbox> mailbox_;
};

Relay::Relay(QObject* receiver) : mailbox_(std::make_shared<Mailbox>()) {
    mailbox_->receiver = receiver;
    mailbox_->anchor = new Anchor(receiver, mailbox_);
}

void Relay::post(std::function<void()> call, const Call& owner) const {
    using namespace std::chrono_literals;
    std::unique_lock lock(mailbox_->mutex);
    while (mailbox_->receiver && mailbox_->pending >= maxPending && !owner.cancelled()) {
        // Timed, because a cancellation does not ring here.
        mailbox_->delivered.wait_for(lock, 20ms);
    }
    if (!mailbox_->receiver) {
        return;
    }
    ++mailbox_->pending;
    QMetaObject::invokeMethod(
        mailbox_->receiver,
        [mailbox = mailbox_, call = std::move(call)] {
            call();
            // Without the lock, so that the receiver never waits for a worker that is posting;
            // a wake-up lost that way only costs the worker one timed wait.
            --mailbox->pending;
            mailbox->delivered.notify_one();
        },
        Qt::QueuedConnection);
}

void Relay::finish(std::function<void()> call) const {
    std::lock_guard lock(mailbox_->mutex);
    if (!mailbox_->receiver) {
        return;
    }
    QMetaObject::invokeMethod(
        mailbox_->receiver,
        [mailbox = mailbox_, call = std::move(call)] {
            QObject* anchor = nullptr;
            {
                std::lock_guard lock(mailbox->mutex);
                anchor = mailbox->anchor;
            }
            // Deleting the anchor closes the mailbox; only then may `call` do anything, even
            // destroy the receiver.
            delete anchor;
            call();
        },
        Qt::QueuedConnection);
}
