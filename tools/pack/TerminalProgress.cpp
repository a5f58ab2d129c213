/*
 * Draws a progress line by returning to its start and writing over it, and blanks it on Clear or
 * destruction. TerminalProgressBar adds up the units it is told of and passes the running sum to a
 * TerminalProgress that it refers to but does not own. Labels are kept as pointers, so their text
 * must stay alive while in use.
 */
#include "TerminalProgress.h"

#include <cstdio>

#ifdef _WIN32
#include <io.h>
#define isatty _isatty
#define fileno _fileno
#else
#include <unistd.h>
#endif

namespace pack {

namespace {
constexpr int kBarWidth = 40;
}

TerminalProgress::TerminalProgress(const char* label, bool enabled)
    : m_label(label), m_enabled(enabled && isatty(fileno(stderr)))
{
}

TerminalProgress::~TerminalProgress() { Clear(); }

void TerminalProgress::Update(uint64_t done, uint64_t total)
{
    if (!m_enabled || total == 0)
        return;
    // Redrawing only when this value changes spares the terminal most calls. 1 of 3 gives 333,
    // hence 13 of 40 marks and 33%.
    const int permille = static_cast<int>(done >= total ? 1000 : done * 1000 / total);
    if (permille == m_lastPermille)
        return;
    m_lastPermille = permille;
    char bar[kBarWidth + 1];
    const int filled = permille * kBarWidth / 1000;
    for (int i = 0; i < kBarWidth; ++i)
        bar[i] = i < filled ? '#' : '.';
    bar[kBarWidth] = '\0';
    std::fprintf(stderr, "\r%s [%s] %3d%%  %.1f / %.1f MB", m_label, bar, permille / 10, double(done) / 1e6,
                 double(total) / 1e6);
    std::fflush(stderr);
    m_drawn = true;
}

void TerminalProgress::Update(const char* label, uint64_t done, uint64_t total)
{
    // Compares addresses, not text; equal text at another address merely causes a redraw.
    if (label != m_label) {
        m_label = label;
        m_lastPermille = -1;
    }
    Update(done, total);
}

void TerminalProgress::Clear()
{
    if (m_drawn) {
        std::fprintf(stderr, "\r%*s\r", kBarWidth + 60, "");
        std::fflush(stderr);
        m_drawn = false;
        // No real progress equals -1, so the next Update draws again even at an unchanged value.
        m_lastPermille = -1;
    }
}

void TerminalProgressBar::BeginProgress(int32_t total)
{
    m_total = total > 0 ? uint64_t(total) : 0;
    m_done = 0;
}

void TerminalProgressBar::AdvanceProgress(int32_t units)
{
    m_done += units > 0 ? uint64_t(units) : 0;
    m_terminal.Update(m_done, m_total);
}

} // namespace pack
