/*
 * Lets a test check progress reports after the fact: each kind goes into its own vector in order
 * of arrival, so the order between kinds is not kept. Nested recorders must end in reverse order
 * of creation, or g_progressBar is left pointing at one that is gone.
 */
#pragma once

#include "install/ProgressBar.h"

#include <cstdint>
#include <vector>

namespace testutil {

// Keeps every report, and installs itself as the global sink for its lifetime.
class RecordingProgressBar : public ProgressBar {
public:
    RecordingProgressBar() : m_previous(g_progressBar) { g_progressBar = this; }
    virtual ~RecordingProgressBar() { g_progressBar = m_previous; }
    RecordingProgressBar(const RecordingProgressBar&) = delete;
    RecordingProgressBar& operator=(const RecordingProgressBar&) = delete;

    void BeginProgress(int32_t total) override { totals.push_back(total); }
    void AdvanceProgress(int32_t units) override { advances.push_back(units); }
    void ShowInstalling(bool show) override { panels.push_back(show); }

    int64_t Sum() const
    {
        // Summed in 64 bits, since many 32-bit advances can exceed 32 bits.
        int64_t sum = 0;
        for (int32_t units : advances)
            sum += units;
        return sum;
    }

    std::vector<int32_t> totals;
    std::vector<int32_t> advances;
    std::vector<bool> panels;

private:
    ProgressBar* m_previous;
};

} // namespace testutil
