/*
 * Turns timed samples into a line chart or a bar chart, with both axes scaled to the given size.
 * The line painter finds its value range, splits the samples into runs at missing values and long
 * pauses, and draws every run into one shared line path and one fill path. The bar painter sizes
 * its bars by the median spacing and reads values as percentages. Both map a time by its share of
 * the range from start to end, and both draw the baseline first, so it shows even without samples.
 */
#include "app/kit/painters/history_painters.h"

#include "app/kit/ui_style.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace orvex {

using style::withAlpha;

namespace {

// Compares the buffer's address, not its contents. Copies of a QList share their buffer until one
// is written to, so this is cheap; equal points in another buffer count as changed and merely cost
// a repaint.
bool samePoints(const HistorySeries& a, const HistorySeries& b)
{
    return a.constData() == b.constData() && a.size() == b.size();
}

void drawChartBaseline(QPainter& p, const QSizeF& size, const QColor& colour)
{
    // Half a pixel up, the 1 px stroke covers the bottom row of pixels instead of being half cut
    // off.
    p.setPen(QPen(withAlpha(colour, 0.18), 1));
    p.drawLine(QPointF(0, size.height() - 0.5), QPointF(size.width(), size.height() - 0.5));
}

// Keeps the range at least 1 long, because the painters divide by it; an empty or reversed range
// becomes start + 1.
qint64 rangeEnd(qint64 start, qint64 end)
{
    return start < end ? end : start + 1;
}

} // namespace

// A median is hardly moved by a single outage: gaps of 60, 60 and 600 give 60, where the mean
// would be 240. Points without value count too, as their times still show the rhythm. The points
// must be in time order.
qreal historyMedianSpacing(const HistorySeries& points)
{
    if (points.size() < 2)
        return 0;
    QList<qreal> gaps;
    gaps.reserve(points.size() - 1);
    for (qsizetype i = 1; i < points.size(); ++i)
        gaps.append(qreal(points[i].time - points[i - 1].time));
    std::sort(gaps.begin(), gaps.end());
    return gaps[gaps.size() / 2];
}

// Times 0, 10, 20, 60, 70 have a median gap of 10, so the 40 exceeds 25 and the runs are 0 to 2
// and 3 to 4. No run is empty, which paint() relies on when it takes first().
QList<QList<int>> historySegments(const HistorySeries& points)
{
    const qreal m = historyMedianSpacing(points);
    QList<QList<int>> segments;
    bool open = false;
    for (int i = 0; i < points.size(); ++i) {
        if (!points[i].value) {
            open = false;
            continue;
        }
        // With a median under 1, as when most times are equal, the test is off; otherwise nearly
        // every step would count as a gap.
        const bool gap = i > 0 && m >= 1 && qreal(points[i].time - points[i - 1].time) > 2.5 * m;
        if (!open || gap) {
            segments.append(QList<int>{});
            open = true;
        }
        segments.last().append(i);
    }
    return segments;
}

void HistoryLinePainter::paint(QPainter& p, const QSizeF& size) const
{
    const qreal w = size.width();
    const qreal h = size.height();
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    drawChartBaseline(p, size, color);

    QList<qreal> values;
    for (const HistoryPoint& point : points) {
        if (point.value)
            values.append(*point.value);
    }
    if (values.isEmpty()) {
        p.restore();
        return;
    }
    qreal lo = fixedMin.value_or(*std::min_element(values.cbegin(), values.cend()));
    qreal hi = *std::max_element(values.cbegin(), values.cend());
    // A flat series would divide by zero below. Values of 5 get the range 4 to 6 and run through
    // the middle; with a fixed bottom only the top is raised.
    if (hi - lo < 1e-9) {
        if (!fixedMin)
            lo -= 1;
        hi += 1;
    }
    // 12 percent of headroom keeps the line off the edges: 10 to 20 becomes 8.8 to 21.2. A fixed
    // bottom stays where it is.
    const qreal pad = 0.12 * (hi - lo);
    hi += pad;
    if (!fixedMin)
        lo -= pad;
    const qint64 tEnd = rangeEnd(start, end);
    // Dereferences the value, so it may be called only for points that have one.
    const auto at = [&](const HistoryPoint& point) {
        return QPointF(qreal(point.time - start) / qreal(tEnd - start) * w, h - (*point.value - lo) / (hi - lo) * h);
    };

    QPainterPath line;
    QPainterPath fill;
    for (const QList<int>& segment : historySegments(points)) {
        const QPointF first = at(points[segment.first()]);
        line.moveTo(first);
        fill.moveTo(first);
        QPointF last = first;
        for (qsizetype k = 1; k < segment.size(); ++k) {
            last = at(points[segment[k]]);
            line.lineTo(last);
            fill.lineTo(last);
        }
        // Drops to the bottom under the run's last point and returns under its first, so the fill
        // does not bridge a gap.
        fill.lineTo(last.x(), h);
        fill.lineTo(first.x(), h);
        fill.closeSubpath();
    }
    QLinearGradient shade(0, 0, 0, h);
    shade.setColorAt(0, withAlpha(color, 0.28));
    shade.setColorAt(1, withAlpha(color, 0.02));
    p.fillPath(fill, shade);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(color, 1.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawPath(line);

    // A lone value gives a path without any line, so it is shown as a dot.
    if (values.size() == 1) {
        for (const HistoryPoint& point : points) {
            if (point.value) {
                p.setPen(Qt::NoPen);
                p.setBrush(color);
                p.drawEllipse(at(point), 2.2, 2.2);
            }
        }
    }
    p.restore();
}

bool HistoryLinePainter::shouldRepaint(const HistoryLinePainter& old) const
{
    return !samePoints(old.points, points) || old.color != color || old.fixedMin != fixedMin || old.start != start
        || old.end != end;
}

void HistoryBarsPainter::paint(QPainter& p, const QSizeF& size) const
{
    const qreal w = size.width();
    const qreal h = size.height();
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    drawChartBaseline(p, size, color);
    if (points.isEmpty()) {
        p.restore();
        return;
    }
    const qreal span = qreal(rangeEnd(start, end) - start);
    // One point has no spacing, so it takes the whole range.
    const qreal m = points.size() < 2 ? span : historyMedianSpacing(points);
    // Bars fill 70 percent of their slot: a spacing of 60 in a range of 600 on 200 px gives 14 px.
    // The floor of 1.5 keeps dense series visible.
    const qreal barWidth = std::max(1.5, m / span * w * 0.7);
    p.setPen(Qt::NoPen);
    for (const HistoryPoint& point : points) {
        // Written as a negation so that NaN is skipped along with zero and negative values.
        if (!point.value || !(*point.value > 0))
            continue;
        const qreal v = std::clamp<qreal>(*point.value, 0, 100) / 100;
        // At least 2 px, so that a tiny loss can still be seen. Opacity grows along with height:
        // 50 percent gives 0.675.
        const qreal height = std::max(2.0, v * h);
        const qreal x = qreal(point.time - start) / span * w;
        p.setBrush(withAlpha(color, 0.35 + 0.65 * v));
        p.drawRoundedRect(QRectF(x - barWidth / 2, h - height, barWidth, height), 1.5, 1.5);
    }
    p.restore();
}

bool HistoryBarsPainter::shouldRepaint(const HistoryBarsPainter& old) const
{
    return !samePoints(old.points, points) || old.color != color || old.start != start || old.end != end;
}

} // namespace orvex
