/*
 * Adds finished units to a capped running count and tells the caller when the whole percentage
 * moves.
 */
#include "UninstallProgress.h"

#include <algorithm>

namespace installer {

bool UninstallProgress::Advance(int32_t units)
{
    if (units <= 0 || m_total <= 0)
        return false;
    m_done = std::min<int64_t>(m_done + units, m_total);
    // The product needs 64 bits: 30,000,000 units times 100 would overflow an int32_t.
    const int32_t percentage = static_cast<int32_t>(m_done * 100 / m_total);
    if (percentage == m_shown)
        return false;
    m_shown = percentage;
    return true;
}

} // namespace installer
