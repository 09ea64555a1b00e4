#pragma once

#include <QColor>
#include <QList>
#include <QSizeF>

#include <optional>

class QPainter;

// The small charts of a device's history: a line of latency, signal or clients, and bars of packet
// loss, both over a time range and both split where the samples have gaps.
namespace orvex {

// One point of a history series; times share the unit of the range's start and end.
struct HistoryPoint
{
    qint64 time = 0;
    std::optional<qreal> value;
};

using HistorySeries = QList<HistoryPoint>;

// The median spacing of consecutive points' times (the element at count / 2 of the sorted
// differences), 0 with fewer than two points.
qreal historyMedianSpacing(const HistorySeries& points);

// The index runs that the line draws as one segment: a point without value ends a segment, and a
// point more than 2.5 median spacings after the previous one starts a new one.
QList<QList<int>> historySegments(const HistorySeries& points);

// A line with a gradient fill under it, each gap-free run its own segment, over a faint baseline.
struct HistoryLinePainter
{
    HistorySeries points;
    QColor color;
    std::optional<qreal> fixedMin; // the bottom of the scale (0 for latency and clients)
    qint64 start = 0;
    qint64 end = 0;

    void paint(QPainter& painter, const QSizeF& size) const;
    bool shouldRepaint(const HistoryLinePainter& old) const;
};

// Bars of a percentage (packet loss) standing on the bottom edge, stronger as they grow.
struct HistoryBarsPainter
{
    HistorySeries points;
    QColor color;
    qint64 start = 0;
    qint64 end = 0;

    void paint(QPainter& painter, const QSizeF& size) const;
    bool shouldRepaint(const HistoryBarsPainter& old) const;
};

} // namespace orvex
