#pragma once
// The uninstaller window's percentage: the removal reports one unit per listed file, and the
// window is told only when the whole percentage changes, so that a product of many thousand files
// does not flood the window's queue with figures it would draw over at once.

#include <cstdint>

namespace installer {

class UninstallProgress {
public:
    // `total` is the run's number of units; a run of none stays at 0 until it ends.
    explicit UninstallProgress(int32_t total = 0) : m_total(total) {}

    // Counts the units (negative ones are ignored); true when the percentage shown changed.
    bool Advance(int32_t units);
    // 0 to 100: the units counted so far against the total, rounded down. More units than the
    // total was announced with show 100, never more.
    int32_t Percentage() const { return m_shown; }

private:
    int64_t m_total;
    int64_t m_done = 0;
    int32_t m_shown = 0;
};

} // namespace installer
