// The command line's worker pool on its own: whatever order the jobs finish
// in, results leave in submission order, and a job that will not finish holds
// back only the results after it.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <vector>

#include "cli/ordered_pool.h"

namespace {

using Pool = OrderedPool<int, int>;

// More items than the window holds, so that submitting has to wait for
// printing too.
constexpr int kItems = 3 * static_cast<int>(Pool::kWindow) + 5;

TEST(OrderedPool, ResultsLeaveInSubmissionOrderAndTheWindowBoundsWhatIsInFlight) {
    std::mutex mutex;
    int started = 0;
    int printed = 0;
    int mostInFlight = 0;
    std::vector<int> order;
    std::vector<int> results;
    {
        Pool pool(
            2,
            [&](const int& item) {
                std::lock_guard<std::mutex> lock(mutex);
                ++started;
                mostInFlight = std::max(mostInFlight, started - printed);
                return item * 3;
            },
            [&](const int& item, const int& result) {
                std::lock_guard<std::mutex> lock(mutex);
                ++printed;
                order.push_back(item);
                results.push_back(result);
            },
            [] {});
        for (int item = 0; item < kItems; ++item) pool.Submit(item);
        pool.Drain();
    }
    ASSERT_EQ(order.size(), static_cast<std::size_t>(kItems));
    for (int item = 0; item < kItems; ++item) {
        EXPECT_EQ(order[item], item);
        EXPECT_EQ(results[item], item * 3);
    }
    EXPECT_LE(mostInFlight, static_cast<int>(Pool::kWindow));
}

// Item kSlow's job goes on only once every item before it has been printed
// and some item after it has finished: the pool must print around it, and
// print nothing after it before it.
TEST(OrderedPool, ASlowItemHoldsBackOnlyWhatFollowsIt) {
    constexpr int kSlow = 21;
    std::mutex mutex;
    std::condition_variable changed;
    int printed = 0;
    int finishedAfterSlow = 0;
    bool slowWasFreed = false;
    std::vector<int> order;
    {
        Pool pool(
            2,
            [&](const int& item) {
                std::unique_lock<std::mutex> lock(mutex);
                if (item == kSlow) {
                    // Bounded only so that a broken pool fails instead of hanging.
                    slowWasFreed = changed.wait_for(lock, std::chrono::seconds(30), [&] {
                        return printed == kSlow && finishedAfterSlow > 0;
                    });
                } else if (item > kSlow) {
                    ++finishedAfterSlow;
                    changed.notify_all();
                }
                return item;
            },
            [&](const int& item, const int&) {
                std::lock_guard<std::mutex> lock(mutex);
                ++printed;
                order.push_back(item);
                changed.notify_all();
            },
            [] {});
        for (int item = 0; item < kItems; ++item) pool.Submit(item);
        pool.Drain();
    }
    EXPECT_TRUE(slowWasFreed);
    ASSERT_EQ(order.size(), static_cast<std::size_t>(kItems));
    for (int item = 0; item < kItems; ++item) EXPECT_EQ(order[item], item);
}

// What the jobs below say the calling thread has read from a device.
thread_local std::uint64_t t_deviceBytes = 0;

// Jobs that read from a device get more workers, and are told where their
// bytes came from; jobs that read from memory keep the workers they had and
// are told so once a worker has seen some of them.
TEST(OrderedPool, JobsThatReadFromADeviceGetMoreWorkers) {
    constexpr std::size_t kMostWorkers = 6;
    for (const bool fromDevice : {false, true}) {
        std::atomic<int> toldDevice{0};
        std::atomic<int> toldMemory{0};
        std::vector<int> order;
        std::size_t workers = 0;
        {
            Pool pool(
                2,
                [&](const int& item) {
                    if (fromDevice) t_deviceBytes += 16 * 1024;
                    ++(Pool::ReadingFromDevice() ? toldDevice : toldMemory);
                    return item;
                },
                [&](const int& item, const int&) { order.push_back(item); }, [] {},
                DeviceWaits{kMostWorkers, [] { return t_deviceBytes; }});
            for (int item = 0; item < kItems; ++item) pool.Submit(item);
            pool.Drain();
            workers = pool.workerCount();
        }
        ASSERT_EQ(order.size(), static_cast<std::size_t>(kItems)) << fromDevice;
        for (int item = 0; item < kItems; ++item) EXPECT_EQ(order[item], item) << fromDevice;
        EXPECT_EQ(workers, fromDevice ? kMostWorkers : 2u) << fromDevice;
        if (fromDevice) {
            EXPECT_EQ(toldMemory, 0);
        } else {
            EXPECT_GT(toldMemory, kItems / 2);
        }
    }
}

}  // namespace
