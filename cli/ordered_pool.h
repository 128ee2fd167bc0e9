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
#include <cstdint>
#include <functional>
#include <mutex>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

// Jobs that wait for a device (a disk, a card) leave the processors idle, and
// a device answers many reads in flight about as fast as one: when a worker
// finds that its jobs read from a device, the pool starts workers up to
// `mostWorkers`.
struct DeviceWaits {
    std::size_t mostWorkers = 0;
    // The bytes the calling thread has read from devices so far.
    std::function<std::uint64_t()> bytesReadByThisThread;
};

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
                std::function<void(const Item&, const Result&)> print, std::function<void()> tick,
                DeviceWaits deviceWaits = {})
        : job_(std::move(job)),
          print_(std::move(print)),
          tick_(std::move(tick)),
          deviceWaits_(std::move(deviceWaits)),
          slots_(kWindow) {
        std::lock_guard<std::mutex> lock(mutex_);
        StartWorkers(workerCount);
    }

    std::size_t workerCount() const { return workers_.size(); }

    // On a worker: whether its jobs before the one in hand read from a device
    // (true until it knows, and off the workers), so that a job may read as
    // it would from a device.
    static bool ReadingFromDevice() { return t_readingFromDevice; }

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
        while (filled_ - printed_ == kWindow) PrintFinished(true);
        slots_[filled_ % kWindow].item = std::move(item);
        ++filled_;
        if (filled_ - handed_ >= kBatch) {
            HandOver();
            PrintFinished(false);
        }
    }

    // Waits for every submitted item and prints its result.
    void Drain() {
        while (printed_ != filled_) PrintFinished(true);
    }

private:
    // Items are handed over and taken in batches: one lock per item would
    // cost more than examining a small file.
    static constexpr std::size_t kBatch = 32;
    // A worker's jobs read from a device when they read a page or more per
    // job from it, over this many jobs at least: the system evicts a page
    // and reads it again now and then, however much it keeps in memory.
    static constexpr std::size_t kJobsJudged = 16;
    static constexpr std::uint64_t kDeviceBytesPerJob = 4096;
    static constexpr std::size_t kNothingAwaited = static_cast<std::size_t>(-1);

    // Item n of the run lives in slots_[n % kWindow] from its submission
    // until it is printed. A worker writes the result and then sets `done`;
    // from then on the slot is the submitting thread's again, which reads,
    // prints and clears it without the lock.
    struct Slot {
        Item item;
        Result result;
        std::atomic<bool> done{false};
    };

    // Under the lock: the workers read how many they are.
    void StartWorkers(std::size_t count) {
        while (workers_.size() < count) {
            try {
                workers_.emplace_back([this] { Work(); });
            } catch (const std::system_error&) {
                startFailed_ = true;  // not tried again
                break;
            }
        }
    }

    // Lets the workers take what was submitted.
    void HandOver() {
        if (handed_ == filled_) return;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            handed_ = filled_;
            if (deviceRead_ && !startFailed_) StartWorkers(deviceWaits_.mostWorkers);
        }
        workReady_.notify_all();
    }

    // Prints the finished results at the front, in order. With `wait`, first
    // hands everything over and waits a while (or, with no workers, runs a
    // job itself): for the front's result and for those up to half a window
    // on, so that this thread wakes once for many results rather than once
    // for each batch a worker finishes.
    void PrintFinished(bool wait) {
        if (wait && !FrontDone()) {
            HandOver();
            std::unique_lock<std::mutex> lock(mutex_);
            if (workers_.empty()) {
                RunOneHere(lock);
            } else {
                awaitedFront_ = printed_;
                awaitedLast_ = std::min(printed_ + kWindow / 2, handed_) - 1;
                resultReady_.wait_for(lock, std::chrono::milliseconds(100), [this] { return AwaitedDone(); });
                awaitedFront_ = kNothingAwaited;
            }
        }
        for (; FrontDone(); ++printed_) {
            Slot& slot = slots_[printed_ % kWindow];
            print_(slot.item, slot.result);
            // Cleared now: an item may hold what others wait for (its folder open).
            slot.item = Item();
            slot.result = Result();
            slot.done.store(false, std::memory_order_relaxed);
        }
        tick_();
    }

    // Under the lock: whether what the submitting thread waits for is done.
    bool AwaitedDone() const {
        return awaitedFront_ != kNothingAwaited &&
               slots_[awaitedFront_ % kWindow].done.load(std::memory_order_acquire) &&
               slots_[awaitedLast_ % kWindow].done.load(std::memory_order_acquire);
    }

    bool FrontDone() const {
        return printed_ != filled_ && slots_[printed_ % kWindow].done.load(std::memory_order_acquire);
    }

    // Without workers: the first job no one has taken, on this thread.
    void RunOneHere(std::unique_lock<std::mutex>& lock) {
        if (taken_ == handed_) return;
        Slot& slot = slots_[taken_++ % kWindow];
        lock.unlock();
        slot.result = job_(slot.item);
        slot.done.store(true, std::memory_order_release);
        lock.lock();
    }

    void Work() {
        const bool watched = deviceWaits_.mostWorkers > 0 && deviceWaits_.bytesReadByThisThread;
        std::uint64_t bytesBefore = watched ? deviceWaits_.bytesReadByThisThread() : 0;
        std::size_t jobsSince = 0;
        bool judgedOnce = false;
        std::unique_lock<std::mutex> lock(mutex_);
        for (;;) {
            workReady_.wait(lock, [this] { return taken_ < handed_ || finishing_; });
            if (finishing_) return;  // Drain was called, or the run ends early
            // An even share of what waits, so that the other workers find work too.
            const std::size_t take =
                std::min(kBatch, std::max<std::size_t>(1, (handed_ - taken_) / workers_.size()));
            const std::size_t first = taken_;
            taken_ += take;
            // Until it has judged its own jobs, a worker goes by the last
            // judgement of another's.
            if (watched && !judgedOnce) t_readingFromDevice = lastJudgedDevice_;
            lock.unlock();
            for (std::size_t n = first; n < first + take; ++n) {
                Slot& slot = slots_[n % kWindow];
                slot.result = job_(slot.item);
                slot.done.store(true, std::memory_order_release);
            }
            jobsSince += take;
            bool judged = false;
            if (watched && jobsSince >= kJobsJudged) {
                const std::uint64_t bytesNow = deviceWaits_.bytesReadByThisThread();
                t_readingFromDevice = bytesNow - bytesBefore >= kDeviceBytesPerJob * jobsSince;
                bytesBefore = bytesNow;
                jobsSince = 0;
                judged = true;
            }
            lock.lock();
            if (judged) {
                judgedOnce = true;
                lastJudgedDevice_ = t_readingFromDevice;
                if (t_readingFromDevice) deviceRead_ = true;
            }
            if (AwaitedDone()) resultReady_.notify_one();
        }
    }

    static thread_local bool t_readingFromDevice;

    const std::function<Result(const Item&)> job_;
    const std::function<void(const Item&, const Result&)> print_;
    const std::function<void()> tick_;
    const DeviceWaits deviceWaits_;

    std::vector<Slot> slots_;  // kWindow of them, a ring
    // Counts of items since the start, submitting thread only:
    std::size_t filled_ = 0;   // submitted
    std::size_t printed_ = 0;  // printed; filled_ - printed_ <= kWindow

    std::mutex mutex_;  // guards what follows
    std::condition_variable workReady_;
    std::condition_variable resultReady_;
    std::size_t handed_ = 0;  // items the workers may take: those before it (the submitting thread writes it)
    std::size_t taken_ = 0;   // items taken by a worker: those before it
    // The items the submitting thread waits for, the front's and the last of
    // those it waits for with it (kNothingAwaited: it does not wait).
    std::size_t awaitedFront_ = kNothingAwaited;
    std::size_t awaitedLast_ = 0;
    bool finishing_ = false;
    bool deviceRead_ = false;       // a worker's jobs read from a device
    bool lastJudgedDevice_ = true;  // the last judgement of a worker's jobs: from a device
    bool startFailed_ = false;      // a worker could not be started
    std::vector<std::thread> workers_;
};

template <typename Item, typename Result>
thread_local bool OrderedPool<Item, Result>::t_readingFromDevice = true;
