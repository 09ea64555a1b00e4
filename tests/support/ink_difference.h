#pragma once

#include <QImage>

#include <cstdlib>

namespace orvex::test {

// The share of pixels whose ink (alpha) differs by more than a quarter, against those inked in
// either picture; pictures of different sizes differ wholly.
inline double inkDifference(const QImage& a, const QImage& b)
{
    if (a.size() != b.size())
        return 1;
    int inked = 0;
    int differing = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const int p = qAlpha(a.pixel(x, y));
            const int q = qAlpha(b.pixel(x, y));
            inked += (p > 64 || q > 64) ? 1 : 0;
            differing += std::abs(p - q) > 64 ? 1 : 0;
        }
    return inked ? double(differing) / inked : 0;
}

} // namespace orvex::test
