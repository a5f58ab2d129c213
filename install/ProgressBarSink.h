#pragma once

#include "install/ProgressBar.h"
#include "package/ProgressSink.h"

#include <cstdint>

// Passes the package code's progress units on to a ProgressBar; a null bar takes them silently.
//
// The bar counts in signed 32-bit units, three per unpacked byte, which holds a product of up to
// 682 MiB. A larger product's run is scaled down by the smallest power of two that makes its
// total fit, and the units are counted in 64 bits here, so the bar still moves evenly and ends
// where an unscaled run would; a run that fits is passed on unchanged, report by report.
class ProgressBarSink final : public package::ProgressSink {
public:
    explicit ProgressBarSink(ProgressBar* bar) : m_bar(bar) {}

    // Starts the run with `total` units on the bar (scaled when it does not fit 32 bits).
    void Begin(uint64_t total);
    void Advance(int32_t units) override;

    // The bar's total for a run of `total` units: the shift that makes it fit.
    static int ScaleFor(uint64_t total);

private:
    ProgressBar* m_bar;
    int m_shift = 0;
    uint64_t m_done = 0;     // units reported to this sink since Begin
    uint64_t m_reported = 0; // what the bar has been given, in its own scaled units
};
