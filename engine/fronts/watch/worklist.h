#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

// Files to handle, worked through on several threads in order of arrival, each result handed
// back in that same order. A file that arrives again while it waits is not queued twice; one
// that arrives while it is being handled is queued again behind the others, so that no two
// threads ever handle one file at once and no change is missed.
template <typename Item, typename Result>
class Worklist final {
public:
    using Work = std::function<Result(const Item&)>;
    // Called on a worker thread when results are ready to be taken; take() them elsewhere.
    using Ready = std::function<void()>;

    Worklist(std::size_t threads, Work work, Ready ready) : work_(std::move(work)), ready_(std::move(ready)) {
        for (std::size_t i = 0; i < threads; ++i) threads_.emplace_back([this] { serve(); });
    }
    Worklist(const Worklist&) = delete;
    Worklist& operator=(const Worklist&) = delete;
    ~Worklist() { finish(); }

    // Drops what waits, lets what is being handled end, and gives every result not yet taken,
    // in order of arrival. Nothing is handled after it.
    std::vector<Result> finish() {
        {
            std::lock_guard lock(mutex_);
            stopping_ = true;
        }
        changed_.notify_all();
        for (auto& thread : threads_) {
            if (thread.joinable()) thread.join();
        }
        std::lock_guard lock(mutex_);
        std::vector<Result> results;
        for (auto& [number, result] : done_) results.push_back(std::move(result));
        done_.clear();
        todo_.clear();
        return results;
    }

    // `key` names the file, so that two arrivals of it are known as one.
    void push(const std::string& key, Item item) {
        {
            std::lock_guard lock(mutex_);
            if (waiting_.count(key) > 0) return;
            if (busy_.count(key) > 0) {
                again_[key] = std::move(item);
                return;
            }
            queue(key, std::move(item));
        }
        changed_.notify_one();
    }

    // The results that are ready, in order of arrival.
    std::vector<Result> take() {
        std::lock_guard lock(mutex_);
        std::vector<Result> results;
        for (auto found = done_.find(handed_); found != done_.end(); found = done_.find(handed_)) {
            results.push_back(std::move(found->second));
            done_.erase(found);
            ++handed_;
        }
        return results;
    }

    // Nothing waits, nothing is being handled and every result was taken.
    bool idle() const {
        std::lock_guard lock(mutex_);
        return todo_.empty() && busy_.empty() && handed_ == next_;
    }

private:
    struct Job {
        std::uint64_t number;
        std::string key;
        Item item;
    };

    void queue(const std::string& key, Item item) {
        waiting_.insert(key);
        todo_.push_back({next_++, key, std::move(item)});
    }

    void serve() {
        for (;;) {
            Job job;
            {
                std::unique_lock lock(mutex_);
                changed_.wait(lock, [this] { return stopping_ || !todo_.empty(); });
                if (stopping_) return;
                job = std::move(todo_.front());
                todo_.pop_front();
                waiting_.erase(job.key);
                busy_.insert(job.key);
            }
            Result result = work_(job.item);
            bool requeued = false;
            {
                std::lock_guard lock(mutex_);
                busy_.erase(job.key);
                if (auto again = again_.find(job.key); again != again_.end()) {
                    queue(job.key, std::move(again->second));
                    again_.erase(again);
                    requeued = true;
                }
                done_.emplace(job.number, std::move(result));
            }
            if (requeued) changed_.notify_one();
            ready_();
        }
    }

    Work work_;
    Ready ready_;
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<Job> todo_;
    std::set<std::string> waiting_;
    std::set<std::string> busy_;
    std::map<std::string, Item> again_;
    std::map<std::uint64_t, Result> done_;
    std::uint64_t next_ = 0;
    std::uint64_t handed_ = 0;
    bool stopping_ = false;
    std::vector<std::thread> threads_;
};
