#pragma once

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>

namespace reader::pixels {

// Hands decoded bands of rows to a second thread, one band at a time, so that the decoder goes
// on with the next band while the last one is matched, laid on white and put in place. The
// decoder fills two buffers in turn; a band's buffer is its own again once the next band has
// been handed over.
class Handoff final {
public:
    // What is done with a band: the buffer it is in (0 or 1), its first stored row, its rows.
    using Work = std::function<void(int buffer, std::int64_t y, std::int64_t rows)>;

    explicit Handoff(Work work);
    // Lets the band in hand be finished, then ends the thread.
    ~Handoff();
    Handoff(const Handoff&) = delete;
    Handoff& operator=(const Handoff&) = delete;

    // Waits until the band before is done with, then hands this one over.
    void hand(int buffer, std::int64_t y, std::int64_t rows);
    // Waits until every band handed over is done with.
    void finish();

private:
    struct Band final {
        int buffer;
        std::int64_t y;
        std::int64_t rows;
    };

    void run();

    Work work_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::optional<Band> band_;
    bool busy_ = false;
    bool ending_ = false;
    std::thread thread_;
};

}  // namespace reader::pixels
