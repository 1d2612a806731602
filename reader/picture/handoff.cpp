/*
 * Runs the work on one lasting thread, fed through a single slot. The slot and two flags share one
 * mutex, and one condition variable wakes both sides.
 */
#include "picture/handoff.h"

#include <utility>

namespace reader::pixels {

Handoff::Handoff(Work work) : work_(std::move(work)), thread_([this] { run(); }) {}

Handoff::~Handoff() {
    {
        const std::lock_guard lock(mutex_);
        ending_ = true;
    }
    changed_.notify_all();
    thread_.join();
}

void Handoff::hand(int buffer, std::int64_t y, std::int64_t rows) {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [this] { return !band_ && !busy_; });
    band_ = Band{buffer, y, rows};
    lock.unlock();
    changed_.notify_all();
}

void Handoff::finish() {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [this] { return !band_ && !busy_; });
}

void Handoff::run() {
    std::unique_lock lock(mutex_);
    for (;;) {
        changed_.wait(lock, [this] { return band_ || ending_; });
        // Reached with an empty slot only when ending, so a band still waiting is worked on first.
        if (!band_) return;
        const Band band = *band_;
        band_.reset();
        // Set under the same lock that empties the slot, so no waiter sees the band as done too
        // early.
        busy_ = true;
        lock.unlock();
        work_(band.buffer, band.y, band.rows);
        lock.lock();
        busy_ = false;
        changed_.notify_all();
    }
}

}  // namespace reader::pixels
