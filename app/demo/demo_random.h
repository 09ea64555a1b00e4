#pragma once

// The demo's own generator and text hash: the same seed gives the same draws with every compiler
// and library (the standard distributions differ between libraries, qHash is seeded per process).

#include <QList>
#include <QString>

#include <cstdint>
#include <utility>

namespace orvex {

class DemoRandom
{
public:
    explicit DemoRandom(std::uint64_t seed) : m_state(seed) { }

    std::uint64_t next();
    // A whole number in 0..n-1 (0 when n is not above 0).
    int below(int n);
    // A real number in [0, 1).
    double unit();

    // A uniform permutation (Fisher-Yates from the end).
    template <typename T> void shuffle(QList<T>& list)
    {
        for (qsizetype i = list.size() - 1; i > 0; --i)
            std::swap(list[i], list[below(int(i + 1))]);
    }

private:
    std::uint64_t m_state;
};

// FNV-1a over the text's UTF-8: the same in every run.
std::uint32_t stableTextHash(const QString& text);

} // namespace orvex
