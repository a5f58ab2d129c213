#pragma once
// The number the window's progress text shows, as a plain function of plain values so it is tested
// without a window.

#include <cstdint>

namespace installer {

// The percentage the progress display shows: done × 10 ÷ step (step is the run's total ÷ 10),
// in 64-bit arithmetic, truncated to 32 bits. A run whose step is 0 (a total below 10, or no run
// begun) shows 0 rather than dividing by zero.
int32_t ProgressPercentage(int32_t done, int32_t step);

} // namespace installer
