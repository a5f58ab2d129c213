#include "ProgressBarSink.h"

void ProgressBarSink::Begin(uint64_t total)
{
    const int32_t barTotal = m_scale.Begin(total);
    if (m_bar)
        m_bar->BeginProgress(barTotal);
}

void ProgressBarSink::Advance(int32_t units)
{
    // A run that fits passes every report on as it is; a scaled one only whole units of the bar.
    const int32_t due = m_scale.Advance(units);
    if (m_bar && (!m_scale.Scaled() || due > 0))
        m_bar->AdvanceProgress(due);
}
