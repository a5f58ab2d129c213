/*
 * Runs jobs on worker threads within a memory budget while the calling thread drains finished
 * results and reports progress. A worker picks its job in Work under m_mutex, runs it without the
 * lock, then books the outcome under the lock again. Run and the workers wait on one condition
 * variable, so the end of a job or of a drain wakes them all.
 */
#include "ChunkPool.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <thread>

namespace pack {

ChunkPool::ChunkPool(const std::vector<PoolTask>& order, uint64_t memoryBudget, const Job& job)
    : m_order(order), m_memoryBudget(memoryBudget), m_job(job), m_started(order.size(), false)
{
    for (size_t place = 0; place < order.size(); ++place)
        m_placesByIndex.push_back(place);
    // Jobs with the indices 2, 0, 1 in start order give the places 1, 2, 0.
    std::sort(m_placesByIndex.begin(), m_placesByIndex.end(),
              [&](size_t a, size_t b) { return order[a].index < order[b].index; });
}

bool ChunkPool::Run(const std::vector<PoolTask>& order, const Limits& limits, const Job& job, const char* phase,
                    uint64_t totalBytes, const ProgressCallback& progress, std::string& error, unsigned* peakRunning,
                    const Drain& drain)
{
    ChunkPool pool(order, limits.memoryBudget, job);
    const size_t threads = std::max<size_t>(1, std::min<size_t>(limits.threads, order.size()));
    std::vector<std::thread> workers;
    for (size_t i = 0; i < threads; ++i)
        workers.emplace_back([&pool] { pool.Work(); });
    {
        std::unique_lock<std::mutex> lock(pool.m_mutex);
        size_t drained = 0; // jobs ended when the drain last ran
        for (;;) {
            if (drain && pool.m_ended != drained) {
                // Taken before unlocking, so a job that ends during the drain makes the counts
                // differ and brings another round.
                drained = pool.m_ended;
                lock.unlock();
                std::string problem;
                const uint64_t freed = drain(problem);
                lock.lock();
                pool.m_memoryInUse -= std::min(freed, pool.m_memoryInUse);
                if (!problem.empty())
                    pool.Stop(problem);
                pool.m_changed.notify_all();
                continue; // more jobs may have ended meanwhile
            }
            // With a drain given, this is reached only once it has run for the last ended job.
            if (pool.m_running == 0 && (pool.m_stopped || pool.m_next >= order.size()))
                break;
            pool.m_changed.wait_for(lock, std::chrono::milliseconds(200));
            if (progress)
                progress(phase, pool.m_inputDone.load(std::memory_order_relaxed), totalBytes);
        }
    }
    for (std::thread& worker : workers)
        worker.join();
    if (progress)
        progress(phase, pool.m_inputDone.load(), totalBytes);
    if (peakRunning)
        *peakRunning = pool.m_peakRunning;
    error = pool.m_error;
    return error.empty();
}

bool ChunkPool::NextFits() const
{
    const uint64_t memory = m_order[m_next].memory;
    // Subtracts because a sum could overflow. With a budget of 100 and 70 in use, a job of 40 does
    // not fit: 70 is more than 60.
    return memory <= m_memoryBudget && m_memoryInUse <= m_memoryBudget - memory;
}

size_t ChunkPool::PlaceToStart() const
{
    if (m_stopped || m_next >= m_order.size())
        return SIZE_MAX;
    if (NextFits())
        return m_next;
    if (m_running == 0)
        return m_placesByIndex[m_lowestUnstarted];
    return SIZE_MAX;
}

void ChunkPool::Work()
{
    for (;;) {
        PoolTask task;
        {
            std::unique_lock<std::mutex> lock(m_mutex);
            m_changed.wait(lock, [this] { return m_stopped || m_next >= m_order.size() || PlaceToStart() != SIZE_MAX; });
            const size_t place = PlaceToStart();
            if (place == SIZE_MAX) {
                m_changed.notify_all();
                return;
            }
            task = m_order[place];
            m_started[place] = true;
            // Steps over places that PlaceToStart gave out ahead of their turn.
            while (m_next < m_order.size() && m_started[m_next])
                ++m_next;
            while (m_lowestUnstarted < m_placesByIndex.size() && m_started[m_placesByIndex[m_lowestUnstarted]])
                ++m_lowestUnstarted;
            m_memoryInUse += task.memory;
            m_peakRunning = std::max(m_peakRunning, ++m_running);
        }
        uint64_t held = 0;
        const std::string error = m_job(task.index, m_inputDone, held);
        std::lock_guard<std::mutex> lock(m_mutex);
        --m_running;
        ++m_ended;
        // The job's reservation gives way to what it left behind: 100 in use, 60 reserved and 10
        // held leave 50.
        m_memoryInUse = m_memoryInUse - task.memory + held;
        if (!error.empty())
            Stop(error);
        m_changed.notify_all();
    }
}

// The caller holds m_mutex. Jobs already running go on to their end, and later errors are dropped.
void ChunkPool::Stop(const std::string& error)
{
    if (m_error.empty())
        m_error = error;
    m_stopped = true;
}

} // namespace pack
