#include "ProgressBarSink.h"

#include <climits>

int ProgressBarSink::ScaleFor(uint64_t total)
{
    int shift = 0;
    while ((total >> shift) > uint64_t(INT32_MAX))
        ++shift;
    return shift;
}

void ProgressBarSink::Begin(uint64_t total)
{
    m_shift = ScaleFor(total);
    m_done = 0;
    m_reported = 0;
    if (m_bar)
        m_bar->BeginProgress(static_cast<int32_t>(total >> m_shift));
}

void ProgressBarSink::Advance(int32_t units)
{
    if (!m_bar || units < 0)
        return;
    if (m_shift == 0) {
        m_bar->AdvanceProgress(units);
        return;
    }
    m_done += uint64_t(units);
    const uint64_t due = (m_done >> m_shift) - m_reported;
    if (due == 0)
        return;
    m_reported += due;
    m_bar->AdvanceProgress(static_cast<int32_t>(due));
}
