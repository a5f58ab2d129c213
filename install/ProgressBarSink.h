#pragma once

#include "install/ProgressBar.h"
#include "install/ProgressBarScale.h"
#include "package/ProgressSink.h"

#include <cstdint>

// Passes the package code's progress units on to a ProgressBar, scaled to its 32 bits (see
// ProgressBarScale); a null bar takes them silently.
class ProgressBarSink final : public package::ProgressSink {
public:
    explicit ProgressBarSink(ProgressBar* bar) : m_bar(bar) {}

    // Starts the run with `total` units on the bar.
    void Begin(uint64_t total);
    void Advance(int32_t units) override;

private:
    ProgressBar* m_bar;
    ProgressBarScale m_scale;
};
