#pragma once

#include <cstdint>

namespace package {

// Where the decoder and the unpacker report their progress units; the caller decides where they
// go (the window's bar, a counter shared by worker threads, a terminal, nothing).
class ProgressSink {
public:
    virtual void Advance(int32_t units) = 0;

protected:
    ~ProgressSink() = default;
};

// Takes the units and drops them: for tools and checks that show no progress.
class NoProgress final : public ProgressSink {
public:
    void Advance(int32_t) override {}
};

} // namespace package
