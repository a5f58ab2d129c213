#include "Processors.h"

#include <algorithm>
#include <thread>

#ifdef _WIN32
#include <windows.h>
#else
#include <sched.h>

#include <fstream>
#include <string>
#endif

namespace cpu {

namespace {

#ifndef _WIN32

// The quota of the cgroup the process runs in, in whole processors rounded up; 0 without one.
unsigned CgroupQuota()
{
    // cgroup v2: "max 100000" or "<quota> <period>".
    std::ifstream v2("/sys/fs/cgroup/cpu.max");
    std::string quota;
    long long period = 0;
    if (v2 >> quota >> period && quota != "max" && period > 0) {
        const long long q = std::stoll(quota);
        if (q > 0)
            return static_cast<unsigned>((q + period - 1) / period);
    }
    std::ifstream v1Quota("/sys/fs/cgroup/cpu/cpu.cfs_quota_us");
    std::ifstream v1Period("/sys/fs/cgroup/cpu/cpu.cfs_period_us");
    long long q = 0;
    long long p = 0;
    if (v1Quota >> q && v1Period >> p && q > 0 && p > 0)
        return static_cast<unsigned>((q + p - 1) / p);
    return 0;
}

#endif

} // namespace

unsigned UsableProcessors()
{
    unsigned count = std::max(1u, std::thread::hardware_concurrency());
#ifdef _WIN32
    DWORD_PTR process = 0;
    DWORD_PTR system = 0;
    if (::GetProcessAffinityMask(::GetCurrentProcess(), &process, &system) && process != 0) {
        unsigned bits = 0;
        for (DWORD_PTR mask = process; mask; mask &= mask - 1)
            ++bits;
        // A mask covers one processor group of at most 64; on larger machines the count stands.
        if (count <= sizeof(DWORD_PTR) * 8)
            count = std::min(count, bits);
    }
#else
    cpu_set_t set;
    CPU_ZERO(&set);
    if (::sched_getaffinity(0, sizeof set, &set) == 0) {
        const int bits = CPU_COUNT(&set);
        if (bits > 0)
            count = std::min(count, static_cast<unsigned>(bits));
    }
    const unsigned quota = CgroupQuota();
    if (quota > 0)
        count = std::min(count, quota);
#endif
    return std::max(1u, count);
}

} // namespace cpu
