#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

namespace pack {

// Called now and then with the phase ("compressing"), the record-stream bytes it has
// done so far and the total.
using ProgressCallback = std::function<void(const char* phase, uint64_t done, uint64_t total)>;

// One job of a pool run: which chunk, and the memory it holds while it runs.
struct PoolTask {
    size_t index = 0;
    uint64_t memory = 0;
};

// Runs one job per chunk on a pool of threads, reporting progress from the calling thread. Jobs
// start in the order given; a job waits while the ones running, and what ended jobs still hold,
// take so much memory that it would not fit the budget beside them. When nothing runs and the next
// job still does not fit, the job of the lowest index not yet started runs, however large: the
// drain hands chunks on in index order, so what ended jobs hold waits for that one, and starting
// any other would only add to it. The first failure stops the jobs not yet started.
class ChunkPool {
public:
    // A job may leave something behind (the chunk it made) and says in `held` how much memory
    // that takes; it counts against the budget until the drain frees it.
    using Job = std::function<std::string(size_t index, std::atomic<uint64_t>& inputDone, uint64_t& held)>;
    // Called on the calling thread whenever a job has ended: hands on what ended jobs left behind
    // and returns the memory so freed. An error stops the pool like a failed job.
    using Drain = std::function<uint64_t(std::string& error)>;

    struct Limits {
        unsigned threads = 1;
        uint64_t memoryBudget = UINT64_MAX;
    };

    // `peakRunning` receives the most jobs that ran at once.
    static bool Run(const std::vector<PoolTask>& order, const Limits& limits, const Job& job, const char* phase,
                    uint64_t totalBytes, const ProgressCallback& progress, std::string& error,
                    unsigned* peakRunning = nullptr, const Drain& drain = {});

private:
    ChunkPool(const std::vector<PoolTask>& order, uint64_t memoryBudget, const Job& job);
    void Work();
    bool NextFits() const;
    // The place in the order of the job to start now, or none (SIZE_MAX).
    size_t PlaceToStart() const;
    void Stop(const std::string& error);

    const std::vector<PoolTask>& m_order;
    const uint64_t m_memoryBudget;
    const Job& m_job;
    std::atomic<uint64_t> m_inputDone { 0 };
    std::mutex m_mutex;
    std::condition_variable m_changed;
    size_t m_next = 0; // the first place in the order not yet started
    std::vector<bool> m_started; // by place in the order
    std::vector<size_t> m_placesByIndex; // the places, in the order of the jobs' indices
    size_t m_lowestUnstarted = 0; // a position in m_placesByIndex
    bool m_stopped = false;
    unsigned m_running = 0;
    unsigned m_peakRunning = 0;
    size_t m_ended = 0;
    uint64_t m_memoryInUse = 0;
    std::string m_error;
};

} // namespace pack
