#include "tools/pack/ChunkPool.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

using pack::ChunkPool;
using pack::PoolTask;

namespace {

// Runs `tasks` on 8 threads under `budget` and returns the most that ran at once; `ran` receives
// how many jobs ran. Each job stays until `expectedPeak` jobs run beside it (or half a second has
// passed), so that a pool admitting too many is seen however the threads are scheduled.
unsigned PeakRunning(const std::vector<PoolTask>& tasks, uint64_t budget, unsigned expectedPeak, size_t& ran,
                     std::string& error, size_t failAt = SIZE_MAX)
{
    std::atomic<size_t> count { 0 };
    std::atomic<unsigned> running { 0 };
    const ChunkPool::Job job = [&](size_t index, std::atomic<uint64_t>& inputDone, uint64_t&) -> std::string {
        ++count;
        ++running;
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(500);
        while (running.load() < expectedPeak && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        --running;
        inputDone += 1;
        return index == failAt ? "chunk " + std::to_string(index) + " failed" : std::string();
    };
    unsigned peak = 0;
    ChunkPool::Run(tasks, { 8, budget }, job, "compressing", tasks.size(), {}, error, &peak);
    ran = count;
    return peak;
}

std::vector<PoolTask> Tasks(size_t count, uint64_t memory)
{
    std::vector<PoolTask> tasks;
    for (size_t i = 0; i < count; ++i)
        tasks.push_back({ i, memory });
    return tasks;
}

} // namespace

TEST(ChunkPool, jobs_run_at_once_only_as_far_as_their_memory_fits_the_budget)
{
    const struct {
        const char* what;
        std::vector<PoolTask> tasks;
        uint64_t budget;
        unsigned peak;
    } cases[] = {
        { "the threads bound", Tasks(12, 10), 1000, 8 },
        { "the budget bounds", Tasks(12, 100), 250, 2 },
        { "exactly at the budget", Tasks(6, 100), 300, 3 },
        { "one job above the budget still runs, alone", Tasks(3, 500), 250, 1 },
    };
    for (const auto& c : cases) {
        size_t ran = 0;
        std::string error;
        EXPECT_EQ(PeakRunning(c.tasks, c.budget, c.peak, ran, error), c.peak) << c.what;
        EXPECT_EQ(ran, c.tasks.size()) << c.what;
        EXPECT_EQ(error, "") << c.what;
    }
}

TEST(ChunkPool, the_first_failure_stops_the_jobs_not_yet_started)
{
    size_t ran = 0;
    std::string error;
    // One at a time (the budget), so nothing after the failing third job starts.
    PeakRunning(Tasks(10, 100), 100, 1, ran, error, 2);
    EXPECT_EQ(error, "chunk 2 failed");
    EXPECT_EQ(ran, 3u);
}

// The drain hands chunks on in index order, so what ended jobs hold waits for the lowest index.
// When nothing runs and the next job does not fit, that job runs next: the held chunks then stay
// near the budget, where starting the jobs in their order would pile up every chunk before it.
TEST(ChunkPool, a_full_budget_runs_the_job_the_drain_waits_for)
{
    constexpr uint64_t kMemory = 10;
    const std::vector<size_t> order = { 1, 2, 3, 4, 5, 6, 7, 0 };
    std::vector<PoolTask> tasks;
    for (size_t index : order)
        tasks.push_back({ index, kMemory });
    std::mutex mutex;
    std::vector<bool> done(order.size(), false);
    uint64_t held = 0, mostHeld = 0;
    size_t nextToHandOn = 0;
    const ChunkPool::Job job = [&](size_t index, std::atomic<uint64_t>&, uint64_t& left) -> std::string {
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        std::lock_guard<std::mutex> lock(mutex);
        done[index] = true;
        held += kMemory;
        mostHeld = std::max(mostHeld, held);
        left = kMemory;
        return {};
    };
    const ChunkPool::Drain drain = [&](std::string&) -> uint64_t {
        std::lock_guard<std::mutex> lock(mutex);
        uint64_t freed = 0;
        for (; nextToHandOn < done.size() && done[nextToHandOn]; ++nextToHandOn)
            freed += kMemory;
        held -= freed;
        return freed;
    };
    std::string error;
    ASSERT_TRUE(ChunkPool::Run(tasks, { 4, 25 }, job, "compressing", tasks.size(), {}, error, nullptr, drain)) << error;
    EXPECT_EQ(nextToHandOn, order.size());
    EXPECT_LE(mostHeld, 3 * kMemory);
}
