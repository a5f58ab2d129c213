#pragma once

#include "install/ProgressBar.h"

#include <cstdint>

namespace pack {

// A one-line progress bar on standard error, drawn only when that is a terminal.
class TerminalProgress {
public:
    explicit TerminalProgress(const char* label, bool enabled = true);
    ~TerminalProgress();
    TerminalProgress(const TerminalProgress&) = delete;
    TerminalProgress& operator=(const TerminalProgress&) = delete;

    void Update(uint64_t done, uint64_t total);
    // The same under another label, such as the writer's current phase.
    void Update(const char* label, uint64_t done, uint64_t total);
    // Clears the line, so a summary or an error starts on a clean one.
    void Clear();

private:
    const char* m_label;
    bool m_enabled;
    int m_lastPermille = -1;
    bool m_drawn = false;
};

// Shows the installer's own progress units (as --extract produces them) on a TerminalProgress.
class TerminalProgressBar : public ProgressBar {
public:
    explicit TerminalProgressBar(TerminalProgress& terminal) : m_terminal(terminal) {}
    virtual ~TerminalProgressBar() = default;
    void BeginProgress(int32_t total) override;
    void AdvanceProgress(int32_t units) override;
    void ShowInstalling(bool) override {}

private:
    TerminalProgress& m_terminal;
    uint64_t m_total = 0;
    uint64_t m_done = 0;
};

} // namespace pack
