/*
 * Draws the pictures of the hero ring with QPainter, one painter per look or overlay, and maps a
 * style name to a known one. The value painters take a fraction where 1 is the full ring, dial or
 * fill, and turn it into an angle, a count of segments or a water level. Angles are in radians and
 * grow clockwise, with -kPi / 2 at 12 o'clock. Each paint() derives its centre and sizes from the
 * given size, layers faint parts first and bright ones last, and brackets its work in save() and
 * restore(), because the small helpers leave their pen and brush set.
 */
#include "app/kit/painters/hero_ring_painters.h"

#include "app/kit/painters/paint_support.h"
#include "app/kit/ui_style.h"

#include <QLinearGradient>
#include <QPainter>

#include <array>
#include <cmath>

namespace orvex {

using namespace Qt::StringLiterals;
using paint::kPi;
using style::mixWithWhite;
using style::withAlpha;

namespace {

const std::array<QString, 8> kHeroStyles{
    u"classic"_s, u"cockpit"_s, u"pulse"_s, u"orbital"_s, u"segments"_s, u"gauge"_s, u"neon"_s, u"liquid"_s};

QPointF centreOf(const QSizeF& size)
{
    return {size.width() / 2, size.height() / 2};
}

// The shorter side sets the ring's size, so a picture in an oblong area stays round and centred.
qreal sideOf(const QSizeF& size)
{
    return std::min(size.width(), size.height());
}

// Replaces both pen and brush on the painter and does not put them back; callers rely on their own
// save() and restore().
void strokeCircle(QPainter& p, const QPointF& c, qreal r, const QPen& pen)
{
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(c, r, r);
}

// Takes a brush so that a plain colour and a gradient both work. The flat cap ends a stroke
// exactly at its angle, while a round cap adds half the width at each end.
QPen flatPen(const QBrush& brush, qreal width, Qt::PenCapStyle cap = Qt::FlatCap)
{
    return QPen(brush, width, Qt::SolidLine, cap, Qt::MiterJoin);
}

} // namespace

// The match is exact and case-sensitive, so "Neon" or an empty text gives "classic".
QString normalizeHeroStyle(const QString& style)
{
    return std::find(kHeroStyles.cbegin(), kHeroStyles.cend(), style) != kHeroStyles.cend() ? style : u"classic"_s;
}

// Normalizes first, so an unknown name counts as classic and does not move.
bool isAnimatedHeroStyle(const QString& style)
{
    const QString s = normalizeHeroStyle(style);
    return s == u"pulse" || s == u"orbital" || s == u"neon" || s == u"liquid";
}

// ---- classic ---------------------------------------------------------------------------------

void ClassicRingPainter::paint(QPainter& p, const QSizeF& size) const
{
    const QPointF c = centreOf(size);
    // A stroke straddles its path, so the radius gives up half the width: with a side of 100 and a
    // stroke of 8, r is 46 and the outer edge lands on 50.
    const qreal r = sideOf(size) / 2 - strokeWidth / 2;
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    strokeCircle(p, c, r, flatPen(paint::ringTrackColor(light ? 0.40 : 0.14), strokeWidth));
    // At zero only the track is drawn; the end dot would otherwise show at 12 o'clock.
    if (value > 0) {
        // The stops are shares of the whole turn, not of the value: the colour is full from 0.55
        // on, so an arc of 0.25 ends while still paler than the accent.
        const QConicalGradient shader
            = paint::sweepGradient(c, -kPi / 2, {{0, mixWithWhite(color, 0.32)}, {0.55, color}, {1, color}});
        p.setBrush(Qt::NoBrush);
        p.setPen(flatPen(shader, strokeWidth, Qt::RoundCap));
        p.drawPath(paint::arcPath(paint::squareAround(c, r), -kPi / 2, value * 2 * kPi));
        // The dot sits on the arc's end angle and is 1.2 smaller than the round cap, which leaves
        // a rim of the arc around it: radius 2.8 for a stroke of 8.
        paint::fillCircle(
            p, paint::polar(c, r, value * 2 * kPi - kPi / 2), strokeWidth / 2 - 1.2, mixWithWhite(color, 0.55));
    }
    p.restore();
}

// Compares every field that paint() reads; a field added there must be added here, or its change
// would not be drawn.
bool ClassicRingPainter::shouldRepaint(const ClassicRingPainter& old) const
{
    return old.value != value || old.color != color || old.light != light || old.strokeWidth != strokeWidth;
}

// ---- cockpit ---------------------------------------------------------------------------------

void CockpitBezelPainter::paint(QPainter& p, const QSizeF& size) const
{
    const QPointF c = centreOf(size);
    const qreal a = sideOf(size) / 2;
    const QColor base = paint::baseColour(light);
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    for (int i = 0; i < 48; ++i) {
        // 48 ticks are 7.5 degrees apart, and every fourth one, each 30 degrees, is longer and
        // stronger.
        const qreal theta = i / 48.0 * 2 * kPi - kPi / 2;
        const bool major = i % 4 == 0;
        // A tick lights once the value reaches its place, so tick 0 is lit even at zero, and 0.5
        // lights ticks 0 to 24.
        const bool lit = value >= i / 48.0;
        const QColor colour = lit ? withAlpha(color, major ? 0.85 : 0.45) : withAlpha(base, major ? 0.2 : 0.1);
        p.setPen(flatPen(colour, 1.1));
        // The ticks start 1.5 beyond the square's inscribed circle and reach 5.5, so clipping to
        // `size` would cut them where the circle meets the edges.
        p.drawLine(paint::polar(c, a + 1.5, theta), paint::polar(c, a + (major ? 5.5 : 3.5), theta));
    }
    if (value > 0.01) {
        // The comet tail stops where it would pass 12 o'clock.
        for (int k = 1; k <= 5; ++k) {
            // Each dot trails the value by another 0.075 radians. At 0.02 the value is 0.126 past
            // the top, so the first dot fits at 0.051 and the second ends the loop.
            const qreal theta = value * 2 * kPi - kPi / 2 - 0.075 * k;
            if (theta < -kPi / 2)
                break;
            // a - 4 is the centre line of the classic ring at its default stroke of 8. Size and
            // opacity fall with k but stay above zero up to 5, where they are 1.0 and 0.065.
            paint::fillCircle(p, paint::polar(c, a - 4, theta), 2.6 - 0.32 * k, withAlpha(color, 0.34 - 0.055 * k));
        }
    }
    p.restore();
}

bool CockpitBezelPainter::shouldRepaint(const CockpitBezelPainter& old) const
{
    return old.value != value || old.color != color || old.light != light;
}

// ---- orbital ---------------------------------------------------------------------------------

void OrbitalSatellitesPainter::paint(QPainter& p, const QSizeF& size) const
{
    const QPointF c = centreOf(size);
    // The orbit runs 3.5 outside the square's inscribed circle; with the largest halo of 5.76 the
    // drawing reaches about 9.3 beyond it.
    const qreal g = sideOf(size) / 2 + 3.5;
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    for (int i = 0; i < 24; ++i)
        paint::fillCircle(p, paint::polar(c, g, i * kPi / 12), 0.8, withAlpha(color, 0.1));
    const std::array<qreal, 3> sizes{2.4, 1.8, 2.0};
    for (int i = 0; i < 3; ++i) {
        // The satellites stand 120 degrees apart, the first at 12 o'clock, each a solid dot over a
        // halo 2.4 times its radius.
        const QPointF at = paint::polar(c, g, i * 2 * kPi / 3 - kPi / 2);
        paint::fillCircle(p, at, 2.4 * sizes[i], withAlpha(color, 0.22));
        paint::fillCircle(p, at, sizes[i], mixWithWhite(color, 0.35));
    }
    p.restore();
}

// ---- segments --------------------------------------------------------------------------------

int SegmentsRingPainter::litSegments(qreal value)
{
    // Not clamped: 0.01 gives 0.36 and lights none, 0.5 lights 18, and a value above 1 gives more
    // than 36, which paint() has to allow for.
    return int(paint::roundHalfAway(value * 36));
}

void SegmentsRingPainter::paint(QPainter& p, const QSizeF& size) const
{
    const QPointF c = centreOf(size);
    // Half of the 9 wide stroke, so that the segments' outer edge touches the side.
    const qreal r = sideOf(size) / 2 - 4.5;
    const QRectF rect = paint::squareAround(c, r);
    const int n = litSegments(value);
    const QColor pale = mixWithWhite(color, 0.45);
    // Each segment has 10 degrees, of which 0.055 radians stay empty. Starting half of that late
    // centres a gap on 12 o'clock; changing one number means changing the other. Flat caps keep
    // the gaps open.
    const qreal sweep = kPi / 18 - 0.055;
    const auto startOf = [](int j) { return j * kPi / 18 - kPi / 2 + 0.0275; };
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(Qt::NoBrush);
    for (int j = 0; j < 36; ++j) {
        QColor colour;
        if (j >= n)
            colour = paint::ringTrackColor(light ? 0.45 : 0.18);
        else
            colour = style::mixColors(pale, color, n == 1 ? 1 : qreal(j) / (n - 1));
        p.setPen(flatPen(colour, 9));
        p.drawPath(paint::arcPath(rect, startOf(j), sweep));
    }
    // A narrower, paler stroke marks the last lit segment. The min keeps it on the ring's last
    // place when n exceeds 36.
    if (n > 0) {
        p.setPen(flatPen(mixWithWhite(color, 0.5), 3.78));
        p.drawPath(paint::arcPath(rect, startOf(std::min(n, 36) - 1), sweep));
    }
    p.restore();
}

bool SegmentsRingPainter::shouldRepaint(const SegmentsRingPainter& old) const
{
    return old.value != value || old.color != color || old.light != light;
}

// ---- gauge -----------------------------------------------------------------------------------

void GaugeDialPainter::paint(QPainter& p, const QSizeF& size) const
{
    const QPointF c = centreOf(size);
    const qreal h = sideOf(size) / 2;
    const qreal r = h - 6.5;
    const QRectF rect = paint::squareAround(c, r);
    // The dial opens at the bottom: it starts at the lower left, 135 degrees clockwise from 3
    // o'clock, and ends at the lower right, so a value of 0.5 points straight up.
    const qreal start = 3 * kPi / 4;
    const qreal span = 3 * kPi / 2;
    const QColor base = paint::baseColour(light);
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(Qt::NoBrush);
    p.setPen(flatPen(paint::ringTrackColor(light ? 0.45 : 0.16), 7, Qt::RoundCap));
    p.drawPath(paint::arcPath(rect, start, span));
    // The loop includes 20 because an open dial needs a tick at both ends. Steps are 13.5 degrees,
    // with the major ticks at each quarter of the span.
    for (int i = 0; i <= 20; ++i) {
        const qreal theta = start + i / 20.0 * span;
        const bool major = i % 5 == 0;
        const bool lit = value >= i / 20.0;
        const QColor colour = lit ? withAlpha(color, major ? 0.9 : 0.5) : withAlpha(base, major ? 0.22 : 0.1);
        p.setPen(flatPen(colour, 1.2));
        p.drawLine(paint::polar(c, h - 1, theta), paint::polar(c, h - (major ? 3.6 : 2.2), theta));
    }
    if (value > 0) {
        // The gradient starts where the dial starts, and 0.75 of a turn is the dial's 270 degrees,
        // so the full colour falls exactly on its end.
        const QConicalGradient shader = paint::sweepGradient(c, start, {{0, mixWithWhite(color, 0.4)}, {0.75, color}});
        p.setPen(flatPen(shader, 7, Qt::RoundCap));
        p.drawPath(paint::arcPath(rect, start, value * span));
        // The knob uses the same end angle as the arc and is drawn after it, covering the round
        // cap: halo, pale disc, then an accent outline.
        const QPointF knob = paint::polar(c, r, start + value * span);
        paint::fillCircle(p, knob, 8, withAlpha(color, 0.22));
        paint::fillCircle(p, knob, 5, mixWithWhite(color, 0.6));
        strokeCircle(p, knob, 5, flatPen(color, 1.6));
    }
    p.restore();
}

bool GaugeDialPainter::shouldRepaint(const GaugeDialPainter& old) const
{
    return old.value != value || old.color != color || old.light != light;
}

// ---- neon ------------------------------------------------------------------------------------

void NeonRingPainter::paint(QPainter& p, const QSizeF& size) const
{
    const QPointF c = centreOf(size);
    // The inset is half of the widest glow stroke, 12, which keeps the glow inside the square.
    const qreal r = sideOf(size) / 2 - 6;
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    strokeCircle(p, c, r, flatPen(paint::ringTrackColor(light ? 0.45 : 0.16), 3, Qt::RoundCap));
    strokeCircle(p, c, r - 6.5, flatPen(withAlpha(color, 0.22), 0.8, Qt::RoundCap));
    if (value > 0) {
        const QPainterPath tube = paint::arcPath(paint::squareAround(c, r), -kPi / 2, value * 2 * kPi);
        p.setBrush(Qt::NoBrush);
        // Widest and faintest first, so the bright 3.2 core ends up on top of its glow; all three
        // strokes share one path.
        for (const auto& [width, colour] : {std::pair{12.0, withAlpha(color, 0.1)},
                 std::pair{7.0, withAlpha(color, 0.22)}, std::pair{3.2, mixWithWhite(color, 0.38)}}) {
            p.setPen(flatPen(colour, width, Qt::RoundCap));
            p.drawPath(tube);
        }
        const QPointF head = paint::polar(c, r, value * 2 * kPi - kPi / 2);
        paint::fillCircle(p, head, 5.5, withAlpha(color, 0.3));
        paint::fillCircle(p, head, 2.4, withAlpha(Qt::white, 0.9));
    }
    p.restore();
}

bool NeonRingPainter::shouldRepaint(const NeonRingPainter& old) const
{
    return old.value != value || old.color != color || old.light != light;
}

void NeonSparkPainter::paint(QPainter& p, const QSizeF& size) const
{
    const QPointF c = centreOf(size);
    // Must stay equal to the radius in NeonRingPainter, or the spark would leave the tube.
    const qreal r = sideOf(size) / 2 - 6;
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    for (int k = 0; k <= 6; ++k) {
        // The tail runs anticlockwise from the top, behind a clockwise turn. Its last dot, k = 6,
        // still has radius 0.8 and opacity 0.11.
        const QPointF at = paint::polar(c, r, -kPi / 2 - 0.06 * k);
        if (k == 0)
            paint::fillCircle(p, at, 2.2, withAlpha(Qt::white, 0.95));
        else
            paint::fillCircle(p, at, 2 - 0.2 * k, withAlpha(color, 0.5 - 0.065 * k));
    }
    paint::fillCircle(p, paint::polar(c, r, -kPi / 2), 6, withAlpha(color, 0.2));
    p.restore();
}

// ---- liquid ----------------------------------------------------------------------------------

QPainterPath LiquidWavePainter::wavePath(
    qreal w, qreal h, qreal y0, qreal a, qreal l, qreal phaseAngle, qreal p, bool closed)
{
    // The closed shape goes from the bottom left up to the crest, along it, and down to the bottom
    // right. The open one must begin with moveTo, since a new path would otherwise draw a line
    // from (0, 0).
    QPainterPath path;
    if (closed)
        path.moveTo(0, h);
    // Running to w + 2 in steps of 3 makes the last sample reach or pass the right edge for a
    // whole-number width: 102 for a width of 100.
    for (qreal x = 0; x <= w + 2; x += 3) {
        const QPointF point(x, y0 + a * std::sin(2 * kPi * x / l + phaseAngle + p));
        if (!closed && x == 0)
            path.moveTo(point);
        else
            path.lineTo(point);
    }
    if (closed) {
        path.lineTo(w, h);
        path.closeSubpath();
    }
    return path;
}

void LiquidWavePainter::paint(QPainter& p, const QSizeF& size) const
{
    const qreal w = size.width();
    const qreal h = size.height();
    // Besides having nothing to fill, a zero width would make the wavelength zero, and wavePath()
    // divides by it.
    if (value <= 0 || w <= 0 || h <= 0)
        return;
    // The y axis points down, so a value of 0.25 in a height of 80 puts the level at 60.
    const qreal y0 = h * (1 - value);
    // One unit of phase is a full wave, so phases 0 and 1 draw the same picture and a loop between
    // them has no jump.
    const qreal phi = 2 * kPi * phase;
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    // The back wave is longer and higher and shifted by 1.7 radians, so its crests do not simply
    // follow the front wave's.
    p.fillPath(wavePath(w, h, y0, 3.2, 0.9 * w, phi, 1.7), withAlpha(color, 0.14));
    // The shade starts 4 above the level so that it covers the front crest, which rises 2.6.
    QLinearGradient front(0, y0 - 4, 0, h);
    front.setColorAt(0, withAlpha(color, 0.3));
    front.setColorAt(1, withAlpha(color, 0.12));
    p.fillPath(wavePath(w, h, y0, 2.6, 0.7 * w, phi, 0), front);
    p.setBrush(Qt::NoBrush);
    p.setPen(flatPen(withAlpha(mixWithWhite(color, 0.3), 0.55), 1.2));
    // Uses the front fill's numbers, so the line lies on its edge; open, it leaves the sides and
    // bottom without a stroke.
    p.drawPath(wavePath(w, h, y0, 2.6, 0.7 * w, phi, 0, false));
    p.restore();
}

bool LiquidWavePainter::shouldRepaint(const LiquidWavePainter& old) const
{
    return old.value != value || old.color != color || old.phase != phase;
}

} // namespace orvex
