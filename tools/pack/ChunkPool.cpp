#include "ChunkPool.h"

#include <algorithm>
#include <chrono>
#include <thread>

namespace pack {

ChunkPool::ChunkPool(const std::vector<PoolTask>& order, uint64_t memoryBudget, const Job& job)
    : m_order(order), m_memoryBudget(memoryBudget), m_job(job)
{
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
            if (pool.m_running == 0 && pool.m_next >= order.size())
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
    return m_running == 0 || (memory <= m_memoryBudget && m_memoryInUse <= m_memoryBudget - memory);
}

void ChunkPool::Work()
{
    for (;;) {
        PoolTask task;
        {
            std::unique_lock<std::mutex> lock(m_mutex);
            m_changed.wait(lock, [this] { return m_next >= m_order.size() || NextFits(); });
            if (m_next >= m_order.size()) {
                m_changed.notify_all();
                return;
            }
            task = m_order[m_next++];
            m_memoryInUse += task.memory;
            m_peakRunning = std::max(m_peakRunning, ++m_running);
        }
        uint64_t held = 0;
        const std::string error = m_job(task.index, m_inputDone, held);
        std::lock_guard<std::mutex> lock(m_mutex);
        --m_running;
        ++m_ended;
        m_memoryInUse = m_memoryInUse - task.memory + held;
        if (!error.empty())
            Stop(error);
        m_changed.notify_all();
    }
}

void ChunkPool::Stop(const std::string& error)
{
    if (m_error.empty())
        m_error = error;
    m_next = m_order.size();
}

} // namespace pack
