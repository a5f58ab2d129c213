#pragma once

#include <cstdint>

// The bar counts in signed 32-bit units, three per unpacked byte, which holds a product of up to
// 682 MiB. A larger product's run is scaled down by the smallest power of two that makes its
// total fit, and the units are counted in 64 bits here, so the bar still moves evenly and ends
// where an unscaled run would; a run that fits is passed on unchanged, report by report.
class ProgressBarScale {
public:
    // Starts a run of `total` units; the bar's total.
    int32_t Begin(uint64_t total);
    // `units` more done; what to give the bar now (0: nothing yet).
    int32_t Advance(int32_t units);
    bool Scaled() const { return m_shift != 0; }

    // The shift that makes a run of `total` units fit the bar.
    static int ShiftFor(uint64_t total);

private:
    int m_shift = 0;
    uint64_t m_done = 0;     // units reported since Begin
    uint64_t m_reported = 0; // what the bar has been given, in its own scaled units
};
