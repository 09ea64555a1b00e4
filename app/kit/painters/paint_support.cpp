/*
 * Turns the painters' angles, radians running clockwise, into Qt's counter-clockwise degrees, and
 * adds helpers for colours, ratios, text and shapes. The functions keep no state; those that
 * depend on the theme read the palette at each call, so a repaint picks up new colours.
 * drawAnchoredText restores the painter afterwards, whereas fillCircle and strokedBox leave their
 * pen and brush set on it.
 */
#include "app/kit/painters/paint_support.h"

#include "app/kit/app_fonts.h"
#include "app/kit/app_theme.h"
#include "app/kit/ui_style.h"

#include <QFontMetricsF>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace orvex::paint {

namespace {

qreal degrees(qreal radians)
{
    return radians * 180 / kPi;
}

} // namespace

QPointF polar(const QPointF& centre, qreal radius, qreal angle)
{
    // As y grows downward, a positive sine moves the point down, so angles run clockwise without a
    // sign change: radius 10 at pi/2 lands 10 below the centre.
    return centre + radius * QPointF(std::cos(angle), std::sin(angle));
}

QPainterPath arcPath(const QRectF& rect, qreal start, qreal sweep)
{
    // Qt counts counter-clockwise in degrees.
    QPainterPath path;
    // Moving to the start first keeps arcTo from adding a line from the origin. Start -pi/2 with
    // sweep pi/2 becomes 90 and -90 degrees, the quarter from 12 to 3 o'clock.
    path.arcMoveTo(rect, -degrees(start));
    path.arcTo(rect, -degrees(start), -degrees(sweep));
    return path;
}

QRectF squareAround(const QPointF& centre, qreal r)
{
    return QRectF(centre.x() - r, centre.y() - r, 2 * r, 2 * r);
}

QConicalGradient sweepGradient(const QPointF& centre, qreal start, const QList<std::pair<qreal, QColor>>& stops)
{
    // Qt's conical gradient runs counter-clockwise from its angle: the clockwise fraction q sits
    // at 1 - q of it.
    QConicalGradient g(centre, -degrees(start));
    if (stops.isEmpty())
        return g;
    // Position 0 in Qt's gradient is the clockwise end of the turn. With a last stop at 0.75, its
    // colour is set at 0 here and at 0.25 in the loop, so the final quarter stays flat.
    if (stops.last().first < 1)
        g.setColorAt(0, stops.last().second);
    for (const auto& [q, colour] : stops)
        g.setColorAt(1 - std::clamp<qreal>(q, 0, 1), colour);
    return g;
}

QColor baseColour(bool light)
{
    return light ? QColor(0, 0, 0) : QColor(255, 255, 255);
}

QColor ringTrackColor(qreal alpha)
{
    return style::withAlpha(appColors().light ? QColor(0xE2E4EA) : QColor(0xFFFFFF), alpha);
}

QColor rxSeriesColor()
{
    return appColors().success;
}

QColor txSeriesColor()
{
    return appColors().secondAccent;
}

qreal seriesRatio(qreal sample, qreal max)
{
    // A scale of zero or below has no share to give (and must not divide by it).
    if (!(max > 0) || std::isnan(sample))
        return 0;
    return std::clamp<qreal>(sample / max, 0, 1);
}

QSizeF anchoredTextSize(const QString& text, qreal size, int weight)
{
    return {QFontMetricsF(appFont(size, weight)).horizontalAdvance(text), size};
}

void drawAnchoredText(QPainter& painter, const QString& text, const QPointF& anchor, const QColor& colour,
    const QPointF& alignment, qreal size, int weight)
{
    const QFont font = appFont(size, weight);
    const QFontMetricsF metrics(font);
    const qreal width = metrics.horizontalAdvance(text);
    // Alignment (0.5, 0.5) for a text 40 wide at size 10 puts the corner 20 left of the anchor and
    // 5 above it.
    const QPointF topLeft = anchor - QPointF(alignment.x() * width, alignment.y() * size);
    // A line as high as the type: the glyphs' ascent and descent share the size.
    const qreal baseline = topLeft.y() + size * metrics.ascent() / (metrics.ascent() + metrics.descent());
    painter.save();
    painter.setFont(font);
    painter.setPen(colour);
    painter.setLayoutDirection(Qt::LeftToRight);
    painter.drawText(QPointF(topLeft.x(), baseline), text);
    painter.restore();
}

qreal roundHalfAway(qreal v)
{
    return std::round(v); // std::round rounds halves away from zero
}

void fillCircle(QPainter& p, const QPointF& c, qreal r, const QColor& colour)
{
    p.setPen(Qt::NoPen);
    p.setBrush(colour);
    p.drawEllipse(c, r, r);
}

void strokedBox(QPainter& p, const QRect& bounds, const QColor& fill, const QColor& border, qreal radius)
{
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(border, 1));
    p.setBrush(fill);
    // The pen straddles its path, so half a pixel inward on each side brings the whole stroke
    // within bounds.
    p.drawRoundedRect(QRectF(bounds).adjusted(0.5, 0.5, -0.5, -0.5), radius, radius);
}

QPainterPath topRounded(const QRectF& rect, qreal r)
{
    // Only the top is rounded, so the radius may take the full height but just half the width: a
    // box 20 wide and 4 high asked for 6 gets 4. An empty box ends up with 0 and takes the plain
    // rectangle below.
    r = std::min({r, rect.width() / 2, rect.height()});
    QPainterPath path;
    if (r <= 0) {
        path.addRect(rect);
        return path;
    }
    path.moveTo(rect.left(), rect.bottom());
    path.lineTo(rect.left(), rect.top() + r);
    path.arcTo(QRectF(rect.left(), rect.top(), 2 * r, 2 * r), 180, -90);
    path.lineTo(rect.right() - r, rect.top());
    path.arcTo(QRectF(rect.right() - 2 * r, rect.top(), 2 * r, 2 * r), 90, -90);
    path.lineTo(rect.right(), rect.bottom());
    path.closeSubpath();
    return path;
}

} // namespace orvex::paint
