#pragma once

#include <QList>
#include <QPainterPath>
#include <QSizeF>
#include <QString>

class QPainter;

// The painters of the traffic chart's six series looks and their two backgrounds. A series is a
// list of samples, oldest first, in the chart's rate unit; the newest sample sits in the last of 28
// slots. Each painter is an immutable record made anew on every build of its chart; series are
// compared by identity (the chart hands over a new list whenever the samples change).
namespace orvex {

using ChartSeries = QList<qreal>;

inline constexpr int kChartSlots = 28;

// The chart's eight looks: the text when it is one of them, else "bars".
QString normalizeChartStyle(const QString& style);
// The two looks that show the current rates against the capacity instead of the series.
bool isCapacityChartStyle(const QString& style);

// Whether `a` and `b` are the same list object (shared data), not merely equal.
bool sameSeries(const ChartSeries& a, const ChartSeries& b);

// A faint grid of five rows and six columns; the middle row a little stronger.
struct ChartGridPainter
{
    bool light = true;

    void paint(QPainter& painter, const QSizeF& size) const;
    bool shouldRepaint(const ChartGridPainter& old) const { return old.light != light; }
};

// Radar arcs from the left edge and two faint rows, under the wave look.
struct WaveGridPainter
{
    bool light = true;

    void paint(QPainter& painter, const QSizeF& size) const;
    bool shouldRepaint(const WaveGridPainter& old) const { return old.light != light; }
};

// Bars from the middle: received up, sent down; `capped` adds bright caps and a glow on the newest.
struct BarsChartPainter
{
    ChartSeries rx;
    ChartSeries tx;
    qreal max = 1;
    qreal progress = 1;
    bool light = true;
    bool capped = false;

    void paint(QPainter& painter, const QSizeF& size) const;
    bool shouldRepaint(const BarsChartPainter& old) const;
};

// Two smooth glowing waves from the middle line.
struct WaveChartPainter
{
    ChartSeries rx;
    ChartSeries tx;
    qreal max = 1;
    qreal progress = 1;
    bool light = true;

    void paint(QPainter& painter, const QSizeF& size) const;
    bool shouldRepaint(const WaveChartPainter& old) const;
};

// Two sharp pulse traces rising from baselines near the bottom.
struct EcgChartPainter
{
    ChartSeries rx;
    ChartSeries tx;
    qreal max = 1;
    qreal progress = 1;

    void paint(QPainter& painter, const QSizeF& size) const;
    bool shouldRepaint(const EcgChartPainter& old) const;
};

// Two filled curves from the bottom (the "smooth" look).
struct CurvesChartPainter
{
    ChartSeries rx;
    ChartSeries tx;
    qreal max = 1;
    qreal progress = 1;
    bool light = true;

    // The curve through the series in a canvas w by h: Catmull-Rom with tension 1/6, its control
    // points kept between 3 px below the top and the baseline h - 1.
    static QPainterPath smoothCurvePath(const ChartSeries& series, qreal max, const QSizeF& size);

    void paint(QPainter& painter, const QSizeF& size) const;
    bool shouldRepaint(const CurvesChartPainter& old) const;
};

// Columns of lit dots round the middle line over a field of unlit ones.
struct MatrixChartPainter
{
    ChartSeries rx;
    ChartSeries tx;
    qreal max = 1;
    qreal progress = 1;
    bool light = true;

    struct Geometry
    {
        qreal column = 0;
        qreal dot = 0;
        qreal pitch = 0;
        int rows = 1;
    };
    static Geometry geometry(const QSizeF& size);
    // Dots a sample lights: none for zero, negative or not-a-number samples, else at least one.
    static int litDots(qreal sample, qreal max, int rows);

    void paint(QPainter& painter, const QSizeF& size) const;
    bool shouldRepaint(const MatrixChartPainter& old) const;
};

} // namespace orvex
