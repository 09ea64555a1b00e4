/*
 * Keeps the newest samples and fits a line through the recent ones; its slope is the velocity.
 */
#include "app/kit/velocity_tracker.h"

namespace orvex {

void VelocityTracker::addPosition(qint64 timestampMs, QPointF position)
{
    m_samples.append(Sample{timestampMs, position});
    if (m_samples.size() > kMaxSamples)
        m_samples.removeFirst();
}

QPointF VelocityTracker::velocity() const
{
    if (m_samples.size() < 2)
        return {};
    const qint64 newest = m_samples.last().t;
    double n = 0, st = 0, stt = 0, sx = 0, sy = 0, stx = 0, sty = 0;
    for (const Sample& s : m_samples) {
        const double age = double(newest - s.t);
        if (age > kHorizonMs || age < 0)
            continue;
        // Seconds, up to 0 at the newest sample: x = 0 at -0.01 and x = 5 at 0 give 0.05 / 0.0001
        // = 500.
        const double t = -age / 1000.0;
        n += 1;
        st += t;
        stt += t * t;
        sx += s.p.x();
        sy += s.p.y();
        stx += t * s.p.x();
        sty += t * s.p.y();
    }
    const double denom = n * stt - st * st;
    // Samples that share one timestamp give a zero denominator and no slope.
    if (n < 2 || denom <= 1e-12)
        return {};
    return {(n * stx - st * sx) / denom, (n * sty - st * sy) / denom};
}

} // namespace orvex
