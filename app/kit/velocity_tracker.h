#pragma once

#include <QList>
#include <QPointF>

namespace orvex {

// Estimates a pointer's velocity (logical pixels per second) from its last positions, by a least
// squares line over the samples of the last 100 ms.
class VelocityTracker
{
public:
    void addPosition(qint64 timestampMs, QPointF position);
    // Zero with fewer than two recent samples.
    QPointF velocity() const;
    void reset() { m_samples.clear(); }

private:
    struct Sample
    {
        qint64 t;
        QPointF p;
    };
    static constexpr int kMaxSamples = 20;
    static constexpr qint64 kHorizonMs = 100;
    QList<Sample> m_samples;
};

} // namespace orvex
