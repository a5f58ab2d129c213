#pragma once
// The decisions behind the path edit and the progress display, as plain functions of plain values
// so they are tested without a window.

#include <cstdint>
#include <string>

namespace installer {

// What the path edit's text makes of the chosen folder: the text made absolute and normal (see
// NormalFolder: "D:\Apps" and "D:/Apps/." become "D:\Apps\", "D:\x\..\y" becomes "D:\y\"), or the
// old folder when the text is empty or is no full folder on a drive ("D", "D:x", ".\rel", "\rel",
// "\\server\share"). A refused text never replaces the folder. Whole characters count: the trail
// byte of a double-byte character is never taken for "\" or ":".
std::string ChooseTypedFolder(const std::string& typed, const std::string& current);

// The percentage the progress display shows: done × 10 ÷ step (step is the run's total ÷ 10),
// in 64-bit arithmetic, truncated to 32 bits. A run whose step is 0 (a total below 10, or no run
// begun) shows 0 rather than dividing by zero.
int32_t ProgressPercentage(int32_t done, int32_t step);

} // namespace installer
