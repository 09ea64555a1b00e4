#pragma once

#include <QColor>
#include <QDateTime>
#include <QFont>
#include <QList>
#include <QSizeF>

#include <functional>
#include <optional>

class QPainter;

namespace orvex {

// One bucket of counted traffic: its start and the bytes down and up.
struct TrafficUsagePoint
{
    QDateTime t;
    qint64 down = 0;
    qint64 up = 0;
};

// The counted-traffic chart: a down bar per bucket with a narrower up bar over it, byte labels on
// the right and time labels below; a selected bucket dims the others.
struct TrafficBarsPainter
{
    QList<TrafficUsagePoint> points;
    std::optional<int> selectedIndex;
    std::function<QString(const QDateTime&)> label;
    QFont textFont;
    QColor gridColour;
    QColor labelColour;
    QColor downColour;
    QColor upColour;

    // The top of the scale: 1.12 times the largest down or up, or 1 when there is none.
    static qreal scaleTop(const QList<TrafficUsagePoint>& points);
    // The bucket under x on a canvas `width` wide (its plot is 46 narrower), clamped into the list.
    static int indexAt(qreal x, qreal width, int count);
    // Every how many buckets a time label stands on a plot `plotWidth` wide.
    static int labelStep(int count, qreal plotWidth);

    void paint(QPainter& painter, const QSizeF& size) const;
    bool shouldRepaint(const TrafficBarsPainter& old) const;
};

} // namespace orvex
