#pragma once
// The decisions behind the path edit and the progress display, as plain functions of plain values
// so they are tested without a window.

#include <cstdint>
#include <string>

namespace installer {

// What the path edit's text makes of the chosen folder. An empty text keeps the old folder; a text
// ending in a backslash becomes the folder; a single character, or a text whose second-to-last
// character is ":", is refused and keeps the old folder; any other text gets a backslash. Unlike
// the folder rule of the default folder, a refused text never replaces the folder. Whole
// characters count: the trail byte of a double-byte character is never taken for "\" or ":".
std::string ChooseTypedFolder(const std::string& typed, const std::string& current);

// The percentage the progress display shows: done × 10 ÷ step (step is the run's total ÷ 10),
// in 64-bit arithmetic, truncated to 32 bits. A run whose step is 0 (a total below 10, or no run
// begun) shows 0 rather than dividing by zero.
int32_t ProgressPercentage(int32_t done, int32_t step);

} // namespace installer
