#pragma once

#include "install/ProgressBar.h"

#include <cstdint>

namespace package {

// Where the decoder and the unpacker report their progress units; the install job decides where
// they go (the window's bar, a counter shared by worker threads, nothing).
class ProgressSink {
public:
    virtual void Advance(int32_t units) = 0;

protected:
    ~ProgressSink() = default;
};

// Passes the units on to a ProgressBar; a null bar takes them silently.
class ProgressBarSink final : public ProgressSink {
public:
    explicit ProgressBarSink(ProgressBar* bar) : m_bar(bar) {}
    void Advance(int32_t units) override
    {
        if (m_bar)
            m_bar->AdvanceProgress(units);
    }

private:
    ProgressBar* m_bar;
};

} // namespace package
