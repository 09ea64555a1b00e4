/*
 * Produces repeatable pseudo-random draws from a single 64-bit state, which next() advances and
 * below() and unit() scale to their ranges, and hashes text without any per-process seed.
 */
#include "app/demo/demo_random.h"

namespace orvex {

std::uint64_t DemoRandom::next()
{
    // splitmix64
    m_state += 0x9E3779B97F4A7C15ULL;
    std::uint64_t z = m_state;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    return z ^ (z >> 31);
}

int DemoRandom::below(int n)
{
    // No draw is spent here, so the sequence stays where it was.
    if (n <= 0)
        return 0;
    // The high 64 bits of the 128-bit product scale the draw to 0..n-1 without a modulo.
    return int((static_cast<unsigned __int128>(next()) * std::uint64_t(n)) >> 64);
}

double DemoRandom::unit()
{
    // The top 53 bits fit a double exactly, so the result stays below 1.
    return double(next() >> 11) * 0x1.0p-53;
}

std::uint32_t stableTextHash(const QString& text)
{
    std::uint32_t h = 2166136261U;
    for (const char c : text.toUtf8()) {
        h ^= std::uint8_t(c);
        h *= 16777619U;
    }
    return h;
}

} // namespace orvex
