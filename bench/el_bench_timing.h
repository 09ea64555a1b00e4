#pragma once

// What the EarthLink screens' timed programs share: a run of timings printed as its median and
// worst, and the time of one call.

#include <QElapsedTimer>
#include <QList>

#include <algorithm>
#include <cstdio>
#include <optional>

namespace orvex::bench {

struct Figures
{
    QList<double> ms;
    void add(double v) { ms.append(v); }
    double worst() const { return ms.isEmpty() ? 0 : *std::max_element(ms.begin(), ms.end()); }
    // Prints the median and the worst; false when a budget is given and the worst is over it.
    bool print(const char* what, std::optional<double> budget = std::nullopt)
    {
        std::sort(ms.begin(), ms.end());
        const double median = ms.isEmpty() ? 0 : ms[ms.size() / 2];
        if (budget)
            std::printf("%-42s n=%4lld  median %7.3f ms  worst %7.3f ms  (budget %.0f ms)\n", what,
                qlonglong(ms.size()), median, worst(), *budget);
        else
            std::printf(
                "%-42s n=%4lld  median %7.3f ms  worst %7.3f ms\n", what, qlonglong(ms.size()), median, worst());
        return !budget || worst() <= *budget;
    }
};

// Milliseconds that `f` took.
template <typename F> double timedMs(F&& f)
{
    QElapsedTimer t;
    t.start();
    f();
    return double(t.nsecsElapsed()) / 1e6;
}

} // namespace orvex::bench
