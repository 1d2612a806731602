#include "base/inorder.h"

#include "base/cores.h"

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

void inOrder(std::size_t count, const std::function<std::string(std::size_t)>& work,
             const std::function<void(std::span<const std::string>)>& hand) {
    // Most of the work waits on the disk or on a reader process, so every core gets a thread.
    const std::size_t threads = std::max<std::size_t>(cores(), 2);
    // Room for a few hundred finished results, so that one slow file, or a handing thread the
    // system runs late, holds up no worker; each result is a line of text.
    const std::size_t ahead = std::max<std::size_t>(256, 16 * threads);
    std::mutex mutex;
    // Each side is woken only for what it waits on: the handing thread for the next result,
    // workers for room to start more, so that a finished item wakes nobody in the usual case.
    std::condition_variable nextReady;
    std::condition_variable roomMade;
    bool handerWaits = false;
    std::size_t workersWaiting = 0;
    std::vector<std::string> results(std::min(count, ahead));
    std::vector<char> ready(results.size(), false);
    std::size_t next = 0;   // the next item to start
    std::size_t taken = 0;  // items taken to be handed on so far

    const auto worker = [&] {
        for (;;) {
            std::size_t item;
            {
                std::unique_lock lock(mutex);
                while (next < count && next >= taken + ahead) {
                    ++workersWaiting;
                    roomMade.wait(lock);
                    --workersWaiting;
                }
                if (next >= count) return;
                item = next++;
            }
            std::string result = work(item);
            std::lock_guard lock(mutex);
            results[item % ahead] = std::move(result);
            ready[item % ahead] = true;
            if (item == taken && handerWaits) nextReady.notify_one();
        }
    };
    std::vector<std::jthread> pool;
    for (std::size_t i = 0; i < std::min(threads, count); ++i) pool.emplace_back(worker);

    std::vector<std::string> batch;
    while (taken < count) {
        {
            std::unique_lock lock(mutex);
            while (!ready[taken % ahead]) {
                handerWaits = true;
                nextReady.wait(lock);
                handerWaits = false;
            }
            for (; taken < count && ready[taken % ahead]; ++taken) {
                batch.push_back(std::move(results[taken % ahead]));
                ready[taken % ahead] = false;
            }
            if (workersWaiting > 0) roomMade.notify_all();
        }
        hand(batch);
        batch.clear();
    }
}
