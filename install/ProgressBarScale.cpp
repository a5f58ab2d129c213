/*
 * Fits 64-bit progress totals into the bar's signed 32-bit range; Begin sets the shift and clears
 * the counts that Advance builds on.
 */
#include "ProgressBarScale.h"

#include <climits>

int ProgressBarScale::ShiftFor(uint64_t total)
{
    int shift = 0;
    while ((total >> shift) > uint64_t(INT32_MAX))
        ++shift;
    return shift;
}

int32_t ProgressBarScale::Begin(uint64_t total)
{
    m_shift = ShiftFor(total);
    m_done = 0;
    m_reported = 0;
    return static_cast<int32_t>(total >> m_shift);
}

int32_t ProgressBarScale::Advance(int32_t units)
{
    if (m_shift == 0 || units <= 0)
        return m_shift == 0 ? units : 0;
    m_done += uint64_t(units);
    // The remainder stays in m_done: with shift 1, two reports of 3 units give 1, then 2.
    const uint64_t due = (m_done >> m_shift) - m_reported;
    m_reported += due;
    return static_cast<int32_t>(due);
}
