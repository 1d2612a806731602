#include "base/inorder.h"

#include "base/cores.h"

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

void inOrder(std::size_t count, const std::function<std::string(std::size_t)>& work,
             const std::function<void(const std::string&)>& hand) {
    // Most of the work waits on the disk or on a reader process, so every core gets a thread.
    const std::size_t threads = std::max<std::size_t>(cores(), 2);
    const std::size_t ahead = std::max<std::size_t>(64, 4 * threads);
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<std::string> results(std::min(count, ahead));
    std::vector<bool> ready(results.size(), false);
    std::size_t next = 0;    // the next item to start
    std::size_t handed = 0;  // items handed on so far

    const auto worker = [&] {
        for (;;) {
            std::size_t item;
            {
                std::unique_lock lock(mutex);
                changed.wait(lock, [&] { return next >= count || next < handed + ahead; });
                if (next >= count) return;
                item = next++;
            }
            std::string result = work(item);
            std::lock_guard lock(mutex);
            results[item % ahead] = std::move(result);
            ready[item % ahead] = true;
            changed.notify_all();
        }
    };
    std::vector<std::jthread> pool;
    for (std::size_t i = 0; i < std::min(threads, count); ++i) pool.emplace_back(worker);

    while (handed < count) {
        std::string result;
        {
            std::unique_lock lock(mutex);
            changed.wait(lock, [&] { return ready[handed % ahead]; });
            result = std::move(results[handed % ahead]);
            ready[handed % ahead] = false;
        }
        hand(result);
        std::lock_guard lock(mutex);
        ++handed;
        changed.notify_all();
    }
}
