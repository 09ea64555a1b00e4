#pragma once

#include <QSizeF>
#include <QString>

class QPainter;

// The two capacity looks of the traffic chart: the current rates against the link's capacity, as
// two bars ("meter") or as two half dials ("gauges"). Rates and the capacity are in Mbps.
namespace orvex {

// A scale value: 1G, 2.5G, 100M, 12.5M (no decimals when whole, else one).
QString rateScaleText(qreal mbps);
// The rate's share of the capacity: "0%", "<1%", then whole percents up to "999%".
QString meterPercentText(qreal rate, qreal capacity);

// RX above TX: pill bars filled to the rate, quarter marks, the peak marker and the labels.
struct CapacityBarsPainter
{
    qreal rxRate = 0;
    qreal txRate = 0;
    qreal rxPeak = 0;
    qreal txPeak = 0;
    qreal capacity = 100;
    qreal leftInset = 0; // room for the chart's own labels, capped at 0.6 of the width
    qreal progress = 1;
    bool light = true;

    void paint(QPainter& painter, const QSizeF& size) const;
    bool shouldRepaint(const CapacityBarsPainter& old) const;
};

// Two half dials side by side: TX on the left, RX on the right, in both reading directions.
struct TwinDialsPainter
{
    qreal rxRate = 0;
    qreal txRate = 0;
    qreal capacity = 100;
    qreal leftInset = 0;
    qreal progress = 1;
    bool light = true;

    // The radius the dials take in `size`; below 10 nothing is drawn.
    qreal radius(const QSizeF& size) const;

    void paint(QPainter& painter, const QSizeF& size) const;
    bool shouldRepaint(const TwinDialsPainter& old) const;
};

} // namespace orvex
