#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

namespace pack {

// Called now and then with the phase ("measuring", "compressing"), the record-stream bytes it has
// done so far and the total.
using ProgressCallback = std::function<void(const char* phase, uint64_t done, uint64_t total)>;

// One job of a pool run: which chunk, and the memory it holds while it runs.
struct PoolTask {
    size_t index = 0;
    uint64_t memory = 0;
};

// Runs one job per chunk on a pool of threads, reporting progress from the calling thread. Jobs
// start in the order given; a job waits while the ones running hold so much memory that it would
// not fit the budget beside them (the first job always runs, however large). The first failure
// stops the jobs not yet started.
class ChunkPool {
public:
    using Job = std::function<std::string(size_t index, std::atomic<uint64_t>& inputDone)>;

    struct Limits {
        unsigned threads = 1;
        uint64_t memoryBudget = UINT64_MAX;
    };

    // `peakRunning` receives the most jobs that ran at once.
    static bool Run(const std::vector<PoolTask>& order, const Limits& limits, const Job& job, const char* phase,
                    uint64_t totalBytes, const ProgressCallback& progress, std::string& error,
                    unsigned* peakRunning = nullptr);

private:
    ChunkPool(const std::vector<PoolTask>& order, uint64_t memoryBudget, const Job& job);
    void Work();
    bool NextFits() const;

    const std::vector<PoolTask>& m_order;
    const uint64_t m_memoryBudget;
    const Job& m_job;
    std::atomic<uint64_t> m_inputDone { 0 };
    std::mutex m_mutex;
    std::condition_variable m_changed;
    size_t m_next = 0;
    unsigned m_running = 0;
    unsigned m_peakRunning = 0;
    uint64_t m_memoryInUse = 0;
    std::string m_error;
};

} // namespace pack
