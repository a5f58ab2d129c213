#pragma once

namespace cpu {

// The processors this process may run on: its affinity (`taskset`, a job object's or the
// process's own mask) and, on Linux, a container's CPU quota (cgroup v2 "cpu.max", v1
// "cpu.cfs_quota_us"), rounded up; never less than 1. The machine's own count is what threads
// would fight over when either is set.
unsigned UsableProcessors();

} // namespace cpu
