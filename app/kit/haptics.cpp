/*
 * Tallies haptic requests by kind in one shared object.
 */
#include "app/kit/haptics.h"

#include <numeric>

namespace orvex {

Haptics& Haptics::instance()
{
    static Haptics* haptics = new Haptics; // lives for the whole run
    return *haptics;
}

void Haptics::play(HapticKind kind)
{
    // The enum value is the index, so a new kind needs a larger m_counts.
    ++m_counts[size_t(kind)];
    emit played(kind);
}

int Haptics::total() const
{
    return std::accumulate(m_counts.begin(), m_counts.end(), 0);
}

void Haptics::resetCounts()
{
    m_counts.fill(0);
}

} // namespace orvex
