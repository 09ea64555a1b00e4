/*
 * Draws the traffic bars in one pass: grid lines with byte labels, then the bars of each bucket,
 * then the time labels. The plot leaves 46 on the right and 16 below for text, and indexAt and
 * paint both count on the 46, so a change must reach both for the bucket found to match the bar
 * drawn.
 */
#include "app/kit/painters/traffic_bars_painter.h"
#include "app/kit/painters/paint_support.h"

#include "app/kit/app_fonts.h"
#include "app/kit/formatting.h"
#include "app/kit/ui_style.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace orvex {

using style::withAlpha;

namespace {

enum class Align { left, centre, right };

void drawBarLabel(QPainter& p, QFont font, const QColor& colour, const QString& text, QPointF at, Align align)
{
    font.setPixelSize(9);
    font.setWeight(fontWeightOf(700));
    const QFontMetricsF m(font);
    const qreal width = m.horizontalAdvance(text);
    if (align == Align::centre)
        at.rx() -= width / 2;
    else if (align == Align::right)
        at.rx() -= width;
    p.setFont(font);
    p.setPen(colour);
    p.setLayoutDirection(Qt::LeftToRight);
    // drawText wants a baseline while `at` gives the top, so the ascent's share of the 9 pixel
    // height is added: ascent 9 and descent 3 put it 6.75 lower.
    p.drawText(QPointF(at.x(), at.y() + 9 * m.ascent() / (m.ascent() + m.descent())), text);
}

} // namespace

qreal TrafficBarsPainter::scaleTop(const QList<TrafficUsagePoint>& points)
{
    qint64 m = 0;
    for (const auto& point : points)
        m = std::max({m, point.down, point.up});
    // The 1 keeps paint from dividing by zero when there is no traffic.
    return m > 0 ? 1.12 * qreal(m) : 1;
}

int TrafficBarsPainter::indexAt(qreal x, qreal width, int count)
{
    if (count <= 0)
        return 0;
    const qreal plot = width - 46;
    // With width 246 and 10 buckets the plot is 200, so x = 50 gives 2.5 and bucket 2. An x over
    // the byte labels clamps to the last bucket.
    const qreal slot = plot > 0 ? std::floor(x / plot * count) : 0;
    return int(std::clamp<qreal>(slot, 0, count - 1));
}

int TrafficBarsPainter::labelStep(int count, qreal plotWidth)
{
    // A label takes 46: a plot of 460 fits 10, so 24 buckets are labelled every third. Both
    // minimums of 1 matter, as a step of 0 would never end paint's loop.
    const int fit = std::max(int(std::floor(plotWidth / 46)), 1);
    return std::max(int(std::ceil(qreal(count) / fit)), 1);
}

void TrafficBarsPainter::paint(QPainter& p, const QSizeF& size) const
{
    const qreal h = size.height() - 16;
    const qreal w = size.width() - 46;
    const bool any
        = std::any_of(points.cbegin(), points.cend(), [](const auto& pt) { return pt.down > 0 || pt.up > 0; });
    const qreal top = scaleTop(points);
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    for (int j = 0; j <= 3; ++j) {
        const qreal y = h - h * j / 3;
        p.setPen(QPen(gridColour, 0.6));
        p.drawLine(QPointF(0, y), QPointF(w, y));
        // The base line gets no label, nor does any line without traffic, when the scale is only a
        // placeholder.
        if (any && j > 0) {
            const auto bytes = qint64(std::round(j * top / 3));
            drawBarLabel(p, textFont, labelColour, formatBytes(bytes), QPointF(size.width(), y - 6), Align::right);
        }
    }
    const int n = int(points.size());
    if (n == 0) {
        p.restore();
        return;
    }
    const qreal s = w / n;
    // Ten buckets on a plot of 200 have slots of 20, a down bar 14.4 wide and an up bar of about
    // 6.
    const qreal d = std::clamp<qreal>(0.72 * s, 1.5, 22);
    const qreal u = std::max<qreal>(0.42 * d, 1);
    p.setPen(Qt::NoPen);
    for (int i = 0; i < n; ++i) {
        const qreal x = i * s + s / 2;
        const bool dimmed = selectedIndex && *selectedIndex != i;
        const qreal hd = points[i].down * h / top;
        if (hd > 0)
            p.fillPath(paint::topRounded(QRectF(x - d / 2, h - hd, d, hd), std::min<qreal>(d / 2, 4)),
                withAlpha(downColour, dimmed ? 0.35 : 0.9));
        // Starts from the same base line as the down bar, so the two overlap and are not stacked.
        const qreal hu = points[i].up * h / top;
        if (hu > 0)
            p.fillPath(paint::topRounded(QRectF(x - u / 2, h - hu, u, hu), std::min<qreal>(u / 2, 3)),
                withAlpha(upColour, dimmed ? 0.4 : 1));
    }
    if (label) {
        const int step = labelStep(n, w);
        for (int i = 0; i < n; i += step)
            drawBarLabel(p, textFont, labelColour, label(points[i].t), QPointF(i * s + s / 2, h + 3), Align::centre);
    }
    p.restore();
}

bool TrafficBarsPainter::shouldRepaint(const TrafficBarsPainter& old) const
{
    // Compares the lists by their storage, which copies of a QList share, so a list rebuilt with
    // equal values counts as changed.
    return old.points.constData() != points.constData() || old.points.size() != points.size()
        || old.selectedIndex != selectedIndex || old.downColour != downColour;
}

} // namespace orvex
