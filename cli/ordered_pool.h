// Worker threads that run a job on each submitted item while the submitting
// thread prints the results in submission order. At most kWindow items are in
// flight, so memory stays flat however many are submitted; an item whose job
// is slow holds back only the results that follow it.
#pragma once

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

template <typename Item, typename Result>
class OrderedPool {
public:
    static constexpr std::size_t kWindow = 256;

    // `job` runs on the workers and must touch nothing shared that is not its
    // own to guard. `print` and `tick` run on the submitting thread: `print`
    // once per item, in submission order; `tick` after each round of
    // printing, and at least every 100 ms while that thread waits. When no
    // thread can be started (a limit on processes or on memory), the
    // submitting thread runs the jobs itself.
    OrderedPool(std::size_t workerCount, std::function<Result(const Item&)> job,
                std::function<void(const Item&, const Result&)> print, std::function<void()> tick)
        : job_(std::move(job)), print_(std::move(print)), tick_(std::move(tick)) {
        for (std::size_t i = 0; i < workerCount; ++i) {
            try {
                workers_.emplace_back([this] { Work(); });
            } catch (const std::system_error&) {
                break;
            }
        }
    }

    std::size_t workerCount() const { return workers_.size(); }

    ~OrderedPool() {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            finishing_ = true;
        }
        workReady_.notify_all();
        for (std::thread& worker : workers_) worker.join();
    }

    OrderedPool(const OrderedPool&) = delete;
    OrderedPool& operator=(const OrderedPool&) = delete;

    void Submit(Item item) {
        submitted_.push_back(std::move(item));
        if (submitted_.size() >= kBatch) HandOver();
    }

    // Waits for every submitted item and prints its result.
    void Drain() {
        HandOver();
        std::unique_lock<std::mutex> lock(mutex_);
        while (!window_.empty()) PrintFinished(lock, true);
    }

private:
    // Items are handed over and taken in batches: one lock per item would
    // cost more than examining a small file.
    static constexpr std::size_t kBatch = 32;

    struct Slot {
        explicit Slot(Item i) : item(std::move(i)) {}
        Item item;
        Result result;                  // written by a worker before it sets `done`
        std::atomic<bool> done{false};  // set as soon as the job returns, not with the batch
    };

    void HandOver() {
        if (submitted_.empty()) return;
        std::unique_lock<std::mutex> lock(mutex_);
        while (window_.size() + submitted_.size() > kWindow) PrintFinished(lock, true);
        for (Item& item : submitted_) window_.emplace_back(std::move(item));
        submitted_.clear();
        PrintFinished(lock, false);
        lock.unlock();
        workReady_.notify_all();
    }

    // Moves the finished results off the front of the window and prints them
    // without holding the lock. With `wait`, first waits a while for one.
    void PrintFinished(std::unique_lock<std::mutex>& lock, bool wait) {
        const auto frontDone = [this] {
            return !window_.empty() && window_.front().done.load(std::memory_order_acquire);
        };
        if (wait && workers_.empty()) RunOneHere(lock);
        else if (wait) resultReady_.wait_for(lock, std::chrono::milliseconds(100), frontDone);
        while (frontDone()) {
            finished_.emplace_back(std::move(window_.front().item), std::move(window_.front().result));
            window_.pop_front();
            --next_;
        }
        lock.unlock();
        for (const auto& [item, result] : finished_) print_(item, result);
        finished_.clear();
        tick_();
        lock.lock();
    }

    // Without workers: the first job no one has taken, on this thread.
    void RunOneHere(std::unique_lock<std::mutex>& lock) {
        if (next_ == window_.size()) return;
        Slot& slot = window_[next_++];
        lock.unlock();
        slot.result = job_(slot.item);
        slot.done.store(true, std::memory_order_release);
        lock.lock();
    }

    void Work() {
        std::vector<Slot*> batch;
        batch.reserve(kBatch);
        std::unique_lock<std::mutex> lock(mutex_);
        for (;;) {
            workReady_.wait(lock, [this] { return next_ < window_.size() || finishing_; });
            if (finishing_ || next_ == window_.size()) return;  // finishing: Drain was called, or the run ends early
            // Half of what waits, so that the other workers find work too.
            const std::size_t waiting = window_.size() - next_;
            const std::size_t take = std::min(kBatch, std::max<std::size_t>(1, waiting / 2));
            // A deque keeps its elements in place as others come and go; these
            // stay until they are done and the submitting thread takes them.
            for (std::size_t k = 0; k < take; ++k) batch.push_back(&window_[next_++]);
            lock.unlock();
            for (Slot* slot : batch) {
                slot->result = job_(slot->item);
                slot->done.store(true, std::memory_order_release);
            }
            lock.lock();
            batch.clear();
            if (!window_.empty() && window_.front().done) resultReady_.notify_one();
        }
    }

    const std::function<Result(const Item&)> job_;
    const std::function<void(const Item&, const Result&)> print_;
    const std::function<void()> tick_;

    std::mutex mutex_;
    std::condition_variable workReady_;
    std::condition_variable resultReady_;
    std::deque<Slot> window_;  // in submission order
    std::size_t next_ = 0;     // the first slot no worker has taken
    bool finishing_ = false;
    std::vector<Item> submitted_;                     // submitting thread only: not yet handed over
    std::vector<std::pair<Item, Result>> finished_;  // submitting thread only
    std::vector<std::thread> workers_;
};
