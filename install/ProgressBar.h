#pragma once
// The one channel through which the package code and the install job report what they are doing.
// The main window implements it; without a window (tools, tests) `g_progressBar` stays null and
// every reporter simply skips its call.

#include <cstdint>

// Units of one installation run: the run's total is three times the package's unpacked size;
// decoding reports 2 per byte produced and unpacking 1 per stream byte consumed up to the end of
// each file record.
class ProgressBar {
public:
    virtual void BeginProgress(int32_t total) = 0;
    virtual void AdvanceProgress(int32_t units) = 0;
    // True shows the installing panel, false the pre-install panel.
    virtual void ShowInstalling(bool show) = 0;

protected:
    // Never deleted through this interface: the window that implements it owns itself.
    ~ProgressBar() = default;
};

// Set once by the program entry before its window exists; never cleared.
extern ProgressBar* g_progressBar;
