#pragma once

#include <QColor>
#include <QConicalGradient>
#include <QList>
#include <QPainterPath>
#include <QPointF>
#include <QRect>
#include <QRectF>
#include <QString>

#include <numbers>
#include <utility>

class QPainter;

// Geometry shared by the painters. Angles are radians from 3 o'clock growing clockwise on screen
// (y grows downward), so -pi/2 is 12 o'clock; Qt's own angles run the other way and in degrees.
namespace orvex::paint {

inline constexpr qreal kPi = std::numbers::pi;

// The point at `angle` on the circle of `radius` round `centre`.
QPointF polar(const QPointF& centre, qreal radius, qreal angle);

// An open arc of the ellipse in `rect` from `start` sweeping `sweep` clockwise.
QPainterPath arcPath(const QRectF& rect, qreal start, qreal sweep);

// The square of side 2r round `centre`.
QRectF squareAround(const QPointF& centre, qreal r);

// A sweep gradient round `centre` that starts at `start` and runs clockwise; each stop is a
// fraction of the full turn and its colour. Stops that end before 1 hold their last colour (clamped).
QConicalGradient sweepGradient(const QPointF& centre, qreal start, const QList<std::pair<qreal, QColor>>& stops);

// Opaque black over the light theme, opaque white over the dark one.
QColor baseColour(bool light);

// The unlit track of the rings at `alpha`: #E2E4EA while the palette is light, else white.
QColor ringTrackColor(qreal alpha);

// The received series' green and the sent series' light accent (red while offline), read from the
// palette at paint time.
QColor rxSeriesColor();
QColor txSeriesColor();

// A sample's share of `max`, clamped to 0..1; 0 when `max` is 0 or below or either is not a number.
qreal seriesRatio(qreal sample, qreal max);

// One line of left-to-right text at `size` (line height 1.0) whose point (ax, ay) of its box lands
// on `anchor` (0 is the left or top edge, 1 the right or bottom).
void drawAnchoredText(QPainter& painter, const QString& text, const QPointF& anchor, const QColor& colour,
    const QPointF& alignment, qreal size, int weight = 800);
// The box of such a line.
QSizeF anchoredTextSize(const QString& text, qreal size, int weight = 800);

// Rounds half away from zero.
qreal roundHalfAway(qreal v);

// A filled disc of radius r round c, without outline.
void fillCircle(QPainter& p, const QPointF& c, qreal r, const QColor& colour);

// The house's bordered box: `fill` inside a one-pixel `border` with corners of `radius`, its
// stroke kept inside `bounds` (a widget passes its rect()); antialiased.
void strokedBox(QPainter& p, const QRect& bounds, const QColor& fill, const QColor& border, qreal radius = 14);

// A rectangle with its two top corners rounded by r (clamped to the rectangle).
QPainterPath topRounded(const QRectF& rect, qreal r);

} // namespace orvex::paint
