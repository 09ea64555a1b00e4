/*
 * Draws the received and sent samples of a traffic chart as bars, waves, pulse traces, filled
 * curves or dot columns, along with two background grids. The series painters go through
 * revealClip, which saves the painter and limits drawing to the part uncovered so far, and end
 * with the matching restore. In between, shared helpers turn samples into heights through
 * seriesRatio and place them from the right, so sample i of n falls at position i - n +
 * kChartSlots. The shouldRepaint methods compare lists by shared data, which keeps the check cheap
 * however long the series is.
 */
#include "app/kit/painters/chart_painters.h"

#include "app/kit/painters/paint_support.h"
#include "app/kit/ui_style.h"

#include <QLinearGradient>
#include <QPainter>

#include <array>
#include <cmath>

namespace orvex {

using namespace Qt::StringLiterals;
using paint::seriesRatio;
using style::mixWithWhite;
using style::withAlpha;

namespace {

const std::array<QString, 8> kChartStyles{
    u"bars"_s, u"capped"_s, u"wave"_s, u"ecg"_s, u"meter"_s, u"gauges"_s, u"smooth"_s, u"matrix"_s};

enum class Direction { up, down };

// Saves the painter and clips it to the revealed left part of the canvas; false (and nothing
// saved) when nothing is revealed yet.
bool revealClip(QPainter& p, const QSizeF& size, qreal progress)
{
    // A caller that gets true owes one restore. The negated test also stops a not-a-number
    // progress, which clamp lets through.
    const qreal f = std::clamp<qreal>(progress, 0, 1);
    if (!(f > 0))
        return false;
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    // The clip runs one unit past the top and bottom to spare soft edges there. At width 280 and
    // progress 0.25 it uncovers x = 0 to 70.
    p.setClipRect(QRectF(0, -1, size.width() * f, size.height() + 2), Qt::IntersectClip);
    return true;
}

void drawMidLine(QPainter& p, const QSizeF& size, bool light)
{
    p.setPen(QPen(withAlpha(paint::baseColour(light), 0.08), 0.8));
    p.drawLine(QPointF(0, size.height() / 2), QPointF(size.width(), size.height() / 2));
}

// A rectangle with its two corners on the `rounded` side rounded by `r`.
QPainterPath halfRoundedRect(const QRectF& rect, qreal r, bool roundTop)
{
    // Half the width keeps the two arcs from overlapping, while the whole height is allowed
    // because one end stays square. A bar 6.2 wide and 1.5 high that asks for 3.1 gets 1.5.
    r = std::min({r, rect.width() / 2, rect.height()});
    QPainterPath path;
    if (r <= 0) {
        path.addRect(rect);
        return path;
    }
    const qreal d = 2 * r;
    if (roundTop) {
        path.moveTo(rect.left(), rect.bottom());
        path.lineTo(rect.left(), rect.top() + r);
        path.arcTo(QRectF(rect.left(), rect.top(), d, d), 180, -90);
        path.lineTo(rect.right() - r, rect.top());
        path.arcTo(QRectF(rect.right() - d, rect.top(), d, d), 90, -90);
        path.lineTo(rect.right(), rect.bottom());
    } else {
        path.moveTo(rect.left(), rect.top());
        path.lineTo(rect.right(), rect.top());
        path.lineTo(rect.right(), rect.bottom() - r);
        path.arcTo(QRectF(rect.right() - d, rect.bottom() - d, d, d), 0, -90);
        path.lineTo(rect.left() + r, rect.bottom());
        path.arcTo(QRectF(rect.left(), rect.bottom() - d, d, d), 270, -90);
    }
    path.closeSubpath();
    return path;
}

// Grows bars away from the middle line, one per slot. At width 280 a slot is 10 and a bar 6.2; ten
// samples take slots 18 to 27 and leave the left side empty.
void drawBarSeries(QPainter& p, const QSizeF& size, const ChartSeries& series, qreal max, const QColor& colour,
    Direction direction, bool capped)
{
    const int n = int(series.size());
    if (n == 0)
        return;
    const qreal w = size.width();
    const qreal mid = size.height() / 2;
    const qreal slot = w / kChartSlots;
    const qreal barWidth = 0.62 * slot;
    const qreal corner = std::min<qreal>(barWidth / 2, 3.6);
    const qreal room = std::max<qreal>(size.height() / 2 - 1.5, 0);
    const bool up = direction == Direction::up;
    for (int i = 0; i < n; ++i) {
        const qreal height = seriesRatio(series[i], max) * room;
        const qreal drawn = std::max<qreal>(height, 1.5); // a zero sample still shows a stub
        const qreal left = (i - n + kChartSlots) * slot + (slot - barWidth) / 2;
        // More than kChartSlots samples give negative slots: with 30, the first lands in slot -2
        // and is skipped.
        if (left + barWidth < 0)
            continue; // cut off by the reveal clip anyway
        // Older bars are fainter. The fade follows the position within the series, not the slot:
        // of ten samples the oldest gets 0.478 and the newest 1.
        const qreal alpha = 0.42 + 0.58 * (i + 1) / n;
        const QRectF bar = up ? QRectF(left, mid - drawn, barWidth, drawn) : QRectF(left, mid, barWidth, drawn);
        p.fillPath(halfRoundedRect(bar, corner, up), withAlpha(colour, alpha));
        // This tests the true height, so a stub drawn for a zero sample gets no cap or glow.
        if (capped && height > 3) {
            const QColor bright = mixWithWhite(colour, 0.55);
            const QRectF cap
                = up ? QRectF(left, mid - drawn, barWidth, 1.6) : QRectF(left, mid + drawn - 1.6, barWidth, 1.6);
            p.fillRect(cap, withAlpha(bright, alpha));
            if (i == n - 1) {
                const QPointF tip(left + barWidth / 2, up ? mid - drawn : mid + drawn);
                paint::fillCircle(p, tip, 1.4 * barWidth, withAlpha(colour, 0.18));
                paint::fillCircle(p, tip, 1.6, withAlpha(bright, 0.9));
            }
        }
    }
}

void drawWaveSeries(
    QPainter& p, const QSizeF& size, const ChartSeries& series, qreal max, const QColor& colour, Direction direction)
{
    const int n = int(series.size());
    if (n == 0)
        return;
    const qreal w = size.width();
    const qreal h = size.height();
    const qreal mid = h / 2;
    // Points are spread over kChartSlots - 1 steps, so the newest lies exactly on the right edge
    // and a full series starts at x = 0.
    const qreal step = w / (kChartSlots - 1);
    const bool up = direction == Direction::up;
    QList<QPointF> points;
    points.reserve(n);
    for (int i = 0; i < n; ++i) {
        const qreal d = std::max<qreal>(seriesRatio(series[i], max) * (h / 2 - 1.5), 1);
        points.append(QPointF((i - n + kChartSlots) * step, up ? mid - d : mid + d));
    }
    QPainterPath curve(points[0]);
    // Samples act as control points and the curve passes through the midpoints between them, which
    // keeps joins smooth but flattens spikes. Distances 1, 20, 1 from the middle give midpoints at
    // 10.5 and a crest at 15.25. The last straight piece takes the curve to the newest sample,
    // where the tip dot sits.
    for (int i = 1; i < n; ++i)
        curve.quadTo(points[i - 1], (points[i - 1] + points[i]) / 2);
    curve.lineTo(points[n - 1]);

    // The copy is closed along the middle line for filling; the original stays open so the stroke
    // follows the wave alone.
    QPainterPath fill = curve;
    fill.lineTo(points[n - 1].x(), mid);
    fill.lineTo(points[0].x(), mid);
    fill.closeSubpath();
    // Strongest at the canvas edge and nearly clear at the middle. The gradient is tied to the
    // canvas, so low waves get a faint fill.
    QLinearGradient shade = up ? QLinearGradient(0, 0, 0, h / 2) : QLinearGradient(0, h / 2, 0, h);
    shade.setColorAt(up ? 0 : 1, withAlpha(colour, 0.34));
    shade.setColorAt(up ? 1 : 0, withAlpha(colour, 0.03));
    p.fillPath(fill, shade);

    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(withAlpha(mixWithWhite(colour, 0.18), 0.95), 1.8, Qt::SolidLine, Qt::FlatCap, Qt::RoundJoin));
    p.drawPath(curve);
    paint::fillCircle(p, points[n - 1], 5, withAlpha(colour, 0.2));
    paint::fillCircle(p, points[n - 1], 2.2, mixWithWhite(colour, 0.5));
}

// Joins the samples with straight lines above the given baseline. `strong` picks the brighter fade
// and adds the glowing tip.
void drawEcgTrace(QPainter& p, const QSizeF& size, const ChartSeries& series, qreal max, const QColor& colour,
    bool strong, qreal amplitude, qreal baseline, qreal width)
{
    const int n = int(series.size());
    if (n == 0)
        return;
    const qreal w = size.width();
    QPainterPath trace;
    QPointF last;
    for (int i = 0; i < n; ++i) {
        last = QPointF(
            (i - n + kChartSlots) * w / (kChartSlots - 1), baseline - seriesRatio(series[i], max) * amplitude);
        if (i == 0)
            trace.moveTo(last);
        else
            trace.lineTo(last);
    }
    QLinearGradient fade(0, size.height() / 2, w, size.height() / 2);
    fade.setColorAt(0, withAlpha(colour, 0.05));
    fade.setColorAt(1, withAlpha(colour, strong ? 0.95 : 0.45));
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(QBrush(fade), width, Qt::SolidLine, Qt::FlatCap, Qt::RoundJoin));
    p.drawPath(trace);
    if (strong) {
        paint::fillCircle(p, last, 6, withAlpha(colour, 0.14));
        paint::fillCircle(p, last, 3.2, withAlpha(colour, 0.35));
        paint::fillCircle(p, last, 1.8, mixWithWhite(colour, 0.5));
    }
}

// Maps a ratio of 0 to h - 1 and a ratio of 1 to y = 3. At height 101, base is 100 and half scale
// gives 100 - 97 * 0.5 = 51.5. The path and the end dot both use this mapping, so they stay
// together.
QPointF curvePoint(const ChartSeries& series, int i, qreal max, const QSizeF& size)
{
    const qreal base = size.height() - 1;
    const int n = int(series.size());
    return {size.width() / (kChartSlots - 1) * (i - n + kChartSlots), base - (base - 3) * seriesRatio(series[i], max)};
}

void fillUnderCurve(QPainter& p, const QSizeF& size, const QPainterPath& path, const ChartSeries& series,
    const QColor& colour, qreal alpha)
{
    const qreal base = size.height() - 1;
    const int n = int(series.size());
    QPainterPath fill = path;
    // The two corners lie straight under the newest and oldest points. The second repeats
    // curvePoint's x for i = 0, so the two formulas must change together; the series must not be
    // empty.
    fill.lineTo(size.width(), base);
    fill.lineTo((kChartSlots - n) * size.width() / (kChartSlots - 1), base);
    fill.closeSubpath();
    QLinearGradient shade(0, 0, 0, size.height());
    shade.setColorAt(0, withAlpha(colour, alpha));
    shade.setColorAt(1, withAlpha(colour, 0.02));
    p.fillPath(fill, shade);
}

void strokeCurve(QPainter& p, const QPainterPath& path, const QColor& colour, qreal width)
{
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(mixWithWhite(colour, 0.15), width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawPath(path);
}

// Round dots of diameter `dot` at `points`: one antialiased dot drawn once and stamped at every
// place (hundreds of small circles rasterised one by one, or as one path, cost far more).
void drawDots(QPainter& p, const QList<QPointF>& points, qreal dot, const QColor& colour)
{
    if (points.isEmpty() || colour.alpha() == 0)
        return;
    // The sprite is made in device pixels to stay sharp: a dot of 4.2 needs a side of 7, which
    // takes 14 pixels at a ratio of 2.
    const qreal dpr = p.device() ? p.device()->devicePixelRatioF() : 1;
    const qreal side = std::ceil(dot) + 2;
    QImage sprite(QSize(int(std::ceil(side * dpr)), int(std::ceil(side * dpr))), QImage::Format_ARGB32_Premultiplied);
    sprite.setDevicePixelRatio(dpr);
    sprite.fill(Qt::transparent);
    {
        QPainter sp(&sprite);
        sp.setRenderHint(QPainter::Antialiasing);
        sp.setPen(Qt::NoPen);
        // The sprite is opaque; the colour's alpha goes into the painter's opacity instead,
        // multiplied with what the caller had set, which is put back after the stamps.
        QColor opaque = colour;
        opaque.setAlpha(255);
        sp.setBrush(opaque);
        sp.drawEllipse(QPointF(side / 2, side / 2), dot / 2, dot / 2);
    }
    const qreal opacity = p.opacity();
    p.setOpacity(opacity * colour.alphaF());
    for (const QPointF& at : points)
        p.drawImage(QPointF(at.x() - side / 2, at.y() - side / 2), sprite);
    p.setOpacity(opacity);
}

// Lights the dots nearest the middle first, at the same positions as the unlit field painted
// before. Three lit dots give a body at 0.5 and 1.5 pitches and a brighter head at 2.5.
void drawDotColumns(QPainter& p, const QSizeF& size, const MatrixChartPainter::Geometry& g, const ChartSeries& series,
    qreal max, const QColor& colour, Direction direction)
{
    const int n = int(series.size());
    const qreal mid = size.height() / 2;
    const qreal sign = direction == Direction::up ? -1 : 1;
    for (int i = 0; i < n; ++i) {
        const int lit = MatrixChartPainter::litDots(series[i], max, g.rows);
        if (lit == 0)
            continue;
        const qreal x = (i - n + kChartSlots) * g.column + g.column / 2;
        if (x + g.dot < 0)
            continue;
        const qreal alpha = 0.4 + 0.6 * (i + 1) / n;
        QList<QPointF> body;
        for (int r = 0; r < lit - 1; ++r)
            body.append(QPointF(x, mid + sign * (r + 0.5) * g.pitch));
        // Alpha differs from column to column, so columns cannot share a batch. With one lit dot
        // the body is empty and drawDots returns at once.
        drawDots(p, body, g.dot, withAlpha(colour, alpha));
        drawDots(
            p, {QPointF(x, mid + sign * (lit - 0.5) * g.pitch)}, g.dot, withAlpha(mixWithWhite(colour, 0.45), alpha));
    }
}

} // namespace

QString normalizeChartStyle(const QString& style)
{
    // The match is exact: "Wave" or an empty text gives "bars".
    return std::find(kChartStyles.cbegin(), kChartStyles.cend(), style) != kChartStyles.cend() ? style : u"bars"_s;
}

bool isCapacityChartStyle(const QString& style)
{
    const QString s = normalizeChartStyle(style);
    return s == u"meter" || s == u"gauges";
}

bool sameSeries(const ChartSeries& a, const ChartSeries& b)
{
    // A painter's copy shares its data with the list it came from, and Qt detaches a shared list
    // on writing, so changed samples show up as a new pointer. Filled lists built apart with equal
    // values count as different, which costs a repaint.
    return a.constData() == b.constData() && a.size() == b.size();
}

// ---- backgrounds -----------------------------------------------------------------------------

void ChartGridPainter::paint(QPainter& p, const QSizeF& size) const
{
    const QColor base = paint::baseColour(light);
    const QPen a(withAlpha(base, light ? 0.05 : 0.07), 0.6);
    const QPen b(withAlpha(base, light ? 0.03 : 0.04), 0.5);
    const qreal w = size.width();
    const qreal h = size.height();
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    for (int j = 1; j <= 5; ++j) {
        p.setPen(j == 3 ? a : b);
        p.drawLine(QPointF(0, j * h / 6), QPointF(w, j * h / 6));
    }
    p.setPen(b);
    for (int j = 1; j <= 6; ++j)
        p.drawLine(QPointF(j * w / 7, 0), QPointF(j * w / 7, h));
    p.restore();
}

void WaveGridPainter::paint(QPainter& p, const QSizeF& size) const
{
    const QColor base = paint::baseColour(light);
    const qreal w = size.width();
    const qreal h = size.height();
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(withAlpha(base, light ? 0.05 : 0.06), 0.7));
    for (int j = 1; j <= 5; ++j) {
        // Circles round the middle of the left edge, so their left halves fall outside the canvas.
        // At width 200 the radii run from 42 to 210.
        const qreal r = j * 1.05 * w / 5;
        p.drawEllipse(QPointF(0, h / 2), r, r);
    }
    p.setPen(QPen(withAlpha(base, light ? 0.03 : 0.04), 0.5));
    p.drawLine(QPointF(0, 0.25 * h), QPointF(w, 0.25 * h));
    p.drawLine(QPointF(0, 0.75 * h), QPointF(w, 0.75 * h));
    p.restore();
}

// ---- bars ------------------------------------------------------------------------------------

void BarsChartPainter::paint(QPainter& p, const QSizeF& size) const
{
    // Tested before revealClip, so leaving here owes no restore.
    if (rx.isEmpty() && tx.isEmpty())
        return;
    if (!revealClip(p, size, progress))
        return;
    drawBarSeries(p, size, rx, max, paint::rxSeriesColor(), Direction::up, capped);
    drawBarSeries(p, size, tx, max, paint::txSeriesColor(), Direction::down, capped);
    drawMidLine(p, size, light);
    p.restore();
}

bool BarsChartPainter::shouldRepaint(const BarsChartPainter& old) const
{
    return !sameSeries(old.rx, rx) || !sameSeries(old.tx, tx) || old.max != max || old.progress != progress
        || old.light != light || old.capped != capped;
}

// ---- wave ------------------------------------------------------------------------------------

void WaveChartPainter::paint(QPainter& p, const QSizeF& size) const
{
    if (rx.isEmpty() && tx.isEmpty())
        return;
    if (!revealClip(p, size, progress))
        return;
    drawWaveSeries(p, size, rx, max, paint::rxSeriesColor(), Direction::up);
    drawWaveSeries(p, size, tx, max, paint::txSeriesColor(), Direction::down);
    drawMidLine(p, size, light);
    p.restore();
}

bool WaveChartPainter::shouldRepaint(const WaveChartPainter& old) const
{
    return !sameSeries(old.rx, rx) || !sameSeries(old.tx, tx) || old.max != max || old.progress != progress
        || old.light != light;
}

// ---- ecg -------------------------------------------------------------------------------------

void EcgChartPainter::paint(QPainter& p, const QSizeF& size) const
{
    if (rx.isEmpty() && tx.isEmpty())
        return;
    if (!revealClip(p, size, progress))
        return;
    const qreal h = size.height();
    // Sent goes first so that the received trace lies on top. At height 100 a ratio of 1 lifts the
    // sent trace from 97 to 67 and the received one from 88 to 8.
    drawEcgTrace(p, size, tx, max, paint::txSeriesColor(), false, 0.3 * h, 0.97 * h, 1.1);
    drawEcgTrace(p, size, rx, max, paint::rxSeriesColor(), true, 0.8 * h, 0.88 * h, 1.9);
    p.restore();
}

bool EcgChartPainter::shouldRepaint(const EcgChartPainter& old) const
{
    // There is no `light` to compare, since nothing in this look uses the base colour.
    return !sameSeries(old.rx, rx) || !sameSeries(old.tx, tx) || old.max != max || old.progress != progress;
}

// ---- curves ----------------------------------------------------------------------------------

QPainterPath CurvesChartPainter::smoothCurvePath(const ChartSeries& series, qreal max, const QSizeF& size)
{
    const int n = int(series.size());
    if (n == 0)
        return {};
    // On a canvas under 4 high, base drops below 3. The upper bound used for the control points is
    // then raised to 3, because clamp needs its bounds in order.
    const qreal base = size.height() - 1;
    QList<QPointF> pts;
    pts.reserve(n);
    for (int i = 0; i < n; ++i)
        pts.append(curvePoint(series, i, max, size));
    // The control points never leave the band, so the curve cannot overshoot.
    const auto keep
        = [base](const QPointF& c) { return QPointF(c.x(), std::clamp<qreal>(c.y(), 3, std::max<qreal>(3, base))); };
    QPainterPath path(pts[0]);
    // Unlike the wave, this curve passes through the samples. At either end the missing neighbour
    // is replaced by the end point itself. With y values 40, 3, 3 the second segment's first
    // control point is 3 + (3 - 40) / 6 = -3.17 and is held at 3. One sample gives a path with
    // just a start point.
    for (int j = 0; j + 1 < n; ++j) {
        const QPointF p0 = pts[std::max(j - 1, 0)];
        const QPointF p1 = pts[j];
        const QPointF p2 = pts[j + 1];
        const QPointF p3 = pts[std::min(j + 2, n - 1)];
        path.cubicTo(keep(p1 + (p2 - p0) / 6), keep(p2 - (p3 - p1) / 6), p2);
    }
    return path;
}

void CurvesChartPainter::paint(QPainter& p, const QSizeF& size) const
{
    if (rx.isEmpty() && tx.isEmpty())
        return;
    if (!revealClip(p, size, progress))
        return;
    const qreal base = size.height() - 1;
    p.setPen(QPen(withAlpha(paint::baseColour(light), 0.1), 0.8));
    p.drawLine(QPointF(0, base), QPointF(size.width(), base));
    const QColor rxColour = paint::rxSeriesColor();
    const QColor txColour = paint::txSeriesColor();
    const QPainterPath rxPath = smoothCurvePath(rx, max, size);
    const QPainterPath txPath = smoothCurvePath(tx, max, size);
    // Both fills go down before both strokes, so neither line is tinted by the other series' fill;
    // the end dots come last.
    if (!rx.isEmpty())
        fillUnderCurve(p, size, rxPath, rx, rxColour, 0.34);
    if (!tx.isEmpty())
        fillUnderCurve(p, size, txPath, tx, txColour, 0.16);
    if (!rx.isEmpty())
        strokeCurve(p, rxPath, rxColour, 2);
    if (!tx.isEmpty())
        strokeCurve(p, txPath, txColour, 1.4);
    for (const auto& [series, colour] : {std::pair{&rx, rxColour}, std::pair{&tx, txColour}}) {
        if (series->isEmpty())
            continue;
        const QPointF end = curvePoint(*series, int(series->size()) - 1, max, size);
        paint::fillCircle(p, end, 4.5, withAlpha(colour, 0.22));
        paint::fillCircle(p, end, 2, mixWithWhite(colour, 0.5));
    }
    p.restore();
}

bool CurvesChartPainter::shouldRepaint(const CurvesChartPainter& old) const
{
    return !sameSeries(old.rx, rx) || !sameSeries(old.tx, tx) || old.max != max || old.progress != progress
        || old.light != light;
}

// ---- matrix ----------------------------------------------------------------------------------

MatrixChartPainter::Geometry MatrixChartPainter::geometry(const QSizeF& size)
{
    Geometry g;
    g.column = size.width() / kChartSlots;
    g.dot = std::min<qreal>(0.58 * g.column, 4.2);
    // The lower bound keeps a gap of 1.4 between dots, and with a dot of at most 4.2 it stays
    // below 7.5. At 280 by 120 the column is 10, the dot 4.2 and the pitch 7.5, which gives
    // floor(58 / 7.5) = 7 rows per half.
    g.pitch = std::clamp<qreal>(0.9 * g.column, 1.4 + g.dot, 7.5);
    g.rows = std::max(int(std::floor((size.height() / 2 - 2) / g.pitch)), 1);
    return g;
}

int MatrixChartPainter::litDots(qreal sample, qreal max, int rows)
{
    if (!(sample > 0))
        return 0;
    // With 7 rows a ratio of 0.5 gives 3.5 and lights 4; a tiny positive sample rounds to 0 and is
    // raised to 1.
    return std::max(int(paint::roundHalfAway(seriesRatio(sample, max) * rows)), 1);
}

void MatrixChartPainter::paint(QPainter& p, const QSizeF& size) const
{
    // Empty series are not turned away here, so the unlit field shows even without samples.
    if (!revealClip(p, size, progress))
        return;
    const Geometry g = geometry(size);
    const qreal mid = size.height() / 2;
    // The unlit field in one batch.
    QList<QPointF> field;
    field.reserve(kChartSlots * g.rows * 2);
    for (int j = 0; j < kChartSlots; ++j) {
        const qreal x = j * g.column + g.column / 2;
        for (int r = 0; r < g.rows; ++r) {
            field.append(QPointF(x, mid - (r + 0.5) * g.pitch));
            field.append(QPointF(x, mid + (r + 0.5) * g.pitch));
        }
    }
    drawDots(p, field, g.dot, withAlpha(paint::baseColour(light), light ? 0.06 : 0.07));
    drawDotColumns(p, size, g, rx, max, paint::rxSeriesColor(), Direction::up);
    drawDotColumns(p, size, g, tx, max, paint::txSeriesColor(), Direction::down);
    p.restore();
}

bool MatrixChartPainter::shouldRepaint(const MatrixChartPainter& old) const
{
    return !sameSeries(old.rx, rx) || !sameSeries(old.tx, tx) || old.max != max || old.progress != progress
        || old.light != light;
}

} // namespace orvex
