#pragma once

// What the EarthLink screens' timed programs share: a run of timings printed as its median and
// worst, and the time of one call.

#include <QElapsedTimer>
#include <QList>

#include <algorithm>
#include <cstdio>

namespace orvex::bench {

struct Figures
{
    QList<double> ms;
    void add(double v) { ms.append(v); }
    void print(const char* what)
    {
        std::sort(ms.begin(), ms.end());
        const double median = ms.isEmpty() ? 0 : ms[ms.size() / 2];
        const double worst = ms.isEmpty() ? 0 : ms.last();
        std::printf("%-42s n=%4lld  median %7.3f ms  worst %7.3f ms\n", what, qlonglong(ms.size()), median, worst);
    }
};

// Milliseconds that `f` took.
template <typename F> double timed(F&& f)
{
    QElapsedTimer t;
    t.start();
    f();
    return double(t.nsecsElapsed()) / 1e6;
}

} // namespace orvex::bench
