/*
 * Draws the current receive and send rates against a link's capacity, as two horizontal bars or as
 * two half dials, and formats the numbers beside them. Both paint methods derive their layout from
 * the canvas size, leave before touching the painter when too little room remains, and otherwise
 * keep their pen and brush changes between save and restore. Rates become fractions of the
 * capacity through paint::seriesRatio. The animation value scales the fill and the needle, while
 * the percent texts show the real rate at once.
 */
#include "app/kit/painters/capacity_painters.h"

#include "app/kit/painters/paint_support.h"
#include "app/kit/ui_style.h"

#include <QLinearGradient>
#include <QPainter>

#include <cmath>

namespace orvex {

using namespace Qt::StringLiterals;
using paint::kPi;
using style::mixWithWhite;
using style::withAlpha;

namespace {

QString scaleNumber(qreal v)
{
    return v == std::floor(v) ? QString::number(qint64(v)) : QString::number(v, 'f', 1);
}

// One bar of the meter from x = a to x = e round the centre line y.
struct MeterBar
{
    QString label;
    QColor colour;
    bool above;
    qreal y;
    qreal rate;
    qreal peak;
};

} // namespace

QString rateScaleText(qreal mbps)
{
    // The unit switches at exactly 1000, so 999 reads "999M", 1000 reads "1G" and 2500 reads
    // "2.5G".
    return mbps >= 1000 ? scaleNumber(mbps / 1000) + u"G"_s : scaleNumber(mbps) + u"M"_s;
}

QString meterPercentText(qreal rate, qreal capacity)
{
    const qreal p = capacity > 0 ? rate / capacity * 100 : 0;
    // The negated test makes not-a-number join zero and negative rates here; a capacity of zero or
    // less arrives as 0 too.
    if (!(p > 0))
        return u"0%"_s;
    if (p < 1)
        return u"<1%"_s;
    // The cap comes before the cast because an infinite or huge value does not fit qint64.
    return QString::number(qint64(paint::roundHalfAway(std::min<qreal>(p, 999)))) + u"%"_s;
}

// ---- meter -----------------------------------------------------------------------------------

void CapacityBarsPainter::paint(QPainter& p, const QSizeF& size) const
{
    const qreal w = size.width();
    const qreal h = size.height();
    const qreal a = std::min(leftInset, 0.6 * w);
    const qreal e = w - 6;
    const qreal span = e - a;
    if (span < 24)
        return;
    const qreal g = std::clamp<qreal>(0.17 * h, 8, 13);
    const qreal yRx = 0.27 * h;
    const qreal yTx = 0.73 * h;
    const QColor base = paint::baseColour(light);
    const qreal shown = std::clamp<qreal>(progress, 0, 1);

    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(withAlpha(base, 0.2), 1.0, Qt::SolidLine, Qt::FlatCap));
    // Quarter ticks hang below RX and stand above TX, facing each other across the gap. The long
    // ones at j = 0, 2 and 4 match the three scale numbers drawn next.
    for (int j = 0; j <= 4; ++j) {
        const qreal x = a + j * span / 4;
        const qreal length = j % 2 == 0 ? 4 : 2.5;
        p.drawLine(QPointF(x, yRx + g / 2 + 2), QPointF(x, yRx + g / 2 + 2 + length));
        p.drawLine(QPointF(x, yTx - g / 2 - 2), QPointF(x, yTx - g / 2 - 2 - length));
    }
    paint::drawAnchoredText(p, u"0"_s, QPointF(a, h / 2), withAlpha(base, 0.42), QPointF(0, 0.5), 8);
    paint::drawAnchoredText(
        p, rateScaleText(capacity / 2), QPointF(a + span / 2, h / 2), withAlpha(base, 0.42), QPointF(0.5, 0.5), 8);
    paint::drawAnchoredText(p, rateScaleText(capacity), QPointF(e, h / 2), withAlpha(base, 0.65), QPointF(1, 0.5), 8.5);

    // Later layers cover earlier ones: track, quarter marks, fill, knob, peak marker, label. Pen
    // and brush are set again between steps because the gradient brush and marker pen left by one
    // bar would otherwise carry into the next.
    const auto drawBar = [&](const MeterBar& bar) {
        const qreal y = bar.y;
        const QRectF track(a, y - g / 2, e - a, g);
        p.setPen(Qt::NoPen);
        p.setBrush(withAlpha(base, light ? 0.05 : 0.06));
        p.drawRoundedRect(track, g / 2, g / 2);
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(withAlpha(base, 0.09), 0.7));
        p.drawRoundedRect(track, g / 2, g / 2);
        p.setPen(QPen(withAlpha(base, 0.08), 0.8, Qt::SolidLine, Qt::FlatCap));
        for (int j = 1; j <= 3; ++j) {
            const qreal x = a + j * (e - a) / 4;
            p.drawLine(QPointF(x, y - g / 2 + 2), QPointF(x, y + g / 2 - 2));
        }
        const qreal f = paint::seriesRatio(bar.rate, capacity) * shown;
        if (f > 0) {
            // A small rate still shows one full round end.
            const qreal length = std::max((e - a) * f, g);
            // With a track 200 long, g = 10 and f = 0.02, the share is 4 but the fill is drawn 10
            // long, a full circle.
            const QRectF fill(a, y - g / 2, length, g);
            QLinearGradient shade(fill.left(), y, fill.right(), y);
            shade.setColorAt(0, withAlpha(bar.colour, 0.4));
            shade.setColorAt(0.8, bar.colour);
            shade.setColorAt(1, mixWithWhite(bar.colour, 0.28));
            p.setPen(Qt::NoPen);
            p.setBrush(shade);
            p.drawRoundedRect(fill, g / 2, g / 2);
            const QPointF knob(a + length - g / 2, y);
            paint::fillCircle(p, knob, 0.95 * g, withAlpha(bar.colour, 0.2));
            paint::fillCircle(p, knob, 0.24 * g, withAlpha(Qt::white, 0.85));
        }
        // The peak ignores the animation, so its marker stands in place while the fill grows. It
        // is left out when too close to the fill's end: ratios of 0.50 and 0.51 show no marker,
        // 0.50 and 0.60 do.
        const qreal t = paint::seriesRatio(bar.peak, capacity);
        if (t > f + 0.015) {
            const qreal x = a + (e - a) * t;
            p.setPen(QPen(withAlpha(bar.colour, 0.55), 1.6, Qt::SolidLine, Qt::RoundCap));
            p.drawLine(QPointF(x, y - g / 2 - 2), QPointF(x, y + g / 2 + 2));
        }
        const QString text = bar.label + u"  "_s + meterPercentText(bar.rate, capacity);
        if (bar.above)
            paint::drawAnchoredText(p, text, QPointF(a + 2, y - g / 2 - 2), bar.colour, QPointF(0, 1), 8.5);
        else
            paint::drawAnchoredText(p, text, QPointF(a + 2, y + g / 2 + 2), bar.colour, QPointF(0, 0), 8.5);
    };
    drawBar({u"RX"_s, paint::rxSeriesColor(), true, yRx, rxRate, rxPeak});
    drawBar({u"TX"_s, paint::txSeriesColor(), false, yTx, txRate, txPeak});
    p.restore();
}

bool CapacityBarsPainter::shouldRepaint(const CapacityBarsPainter& old) const
{
    // A new field that paint reads must be added here, or a change in it alone would leave the old
    // picture standing.
    return old.rxRate != rxRate || old.txRate != txRate || old.rxPeak != rxPeak || old.txPeak != txPeak
        || old.capacity != capacity || old.leftInset != leftInset || old.progress != progress || old.light != light;
}

// ---- dials -----------------------------------------------------------------------------------

qreal TwinDialsPainter::radius(const QSizeF& size) const
{
    const qreal a = std::min(leftInset, 0.6 * size.width());
    const qreal slot = (size.width() - 4 - a) / 2;
    const qreal cy = size.height() - 15;
    // Half a slot less 9 keeps the outer ticks, which reach R + 8.5, inside the dial's own slot.
    // For 204 by 80 with no inset, slot is 100 and cy is 65, giving min(41, 60) = 41.
    return std::min(slot / 2 - 9, cy - 5);
}

void TwinDialsPainter::paint(QPainter& p, const QSizeF& size) const
{
    const qreal R = radius(size);
    if (!(R >= 10))
        return;
    // These three must stay equal to the expressions in radius, which chose R for this same
    // layout.
    const qreal a = std::min(leftInset, 0.6 * size.width());
    const qreal slot = (size.width() - 4 - a) / 2;
    const qreal cy = size.height() - 15;
    const QColor base = paint::baseColour(light);
    const qreal shown = std::clamp<qreal>(progress, 0, 1);

    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    // TX on the left, RX on the right, whatever the reading direction.
    const std::pair<qreal, QColor> dials[2] = {{txRate, paint::txSeriesColor()}, {rxRate, paint::rxSeriesColor()}};
    for (int k = 0; k < 2; ++k) {
        const auto& [rate, colour] = dials[k];
        const QPointF c(a + (k + 0.5) * slot, cy);
        const QRectF rect = paint::squareAround(c, R);
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(withAlpha(base, light ? 0.08 : 0.09), 6, Qt::SolidLine, Qt::RoundCap));
        p.drawPath(paint::arcPath(rect, kPi, kPi));
        for (int l = 0; l <= 10; ++l) {
            // Angles start at the left end and run over the top, with ticks 18 degrees apart.
            const qreal theta = kPi + l * kPi / 10;
            const bool major = l == 0 || l == 5 || l == 10;
            p.setPen(QPen(withAlpha(base, major ? 0.3 : 0.14), 1.0, Qt::SolidLine, Qt::FlatCap));
            p.drawLine(paint::polar(c, R + 4.5, theta), paint::polar(c, R + (major ? 8.5 : 6.5), theta));
        }
        const qreal f = paint::seriesRatio(rate, capacity) * shown;
        if (f > 0) {
            // The gradient spans a whole turn but the dial is half of one, so the full colour sits
            // at 0.5. Shades belong to places on the dial: a low rate shows just the pale start.
            const QConicalGradient shader
                = paint::sweepGradient(c, kPi, {{0, mixWithWhite(colour, 0.45)}, {0.5, colour}});
            p.setPen(QPen(QBrush(shader), 6, Qt::SolidLine, Qt::RoundCap));
            p.drawPath(paint::arcPath(rect, kPi, f * kPi));
        }
        // The needle is drawn even at zero, when it lies flat to the left; at f = 0.5 it points
        // straight up. The hub circles come after it to cover its root.
        p.setPen(QPen(mixWithWhite(colour, 0.25), 2.2, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(c, paint::polar(c, R - 8, kPi + f * kPi));
        paint::fillCircle(p, c, 4.2, colour);
        paint::fillCircle(p, c, 1.8, withAlpha(Qt::white, 0.9));
        paint::drawAnchoredText(p, u"0"_s, QPointF(c.x() - R, cy + 3), withAlpha(base, 0.4), QPointF(0.5, 0), 7.5);
        paint::drawAnchoredText(
            p, rateScaleText(capacity), QPointF(c.x() + R, cy + 3), withAlpha(base, 0.4), QPointF(0.5, 0), 7.5);
    }
    p.restore();
}

bool TwinDialsPainter::shouldRepaint(const TwinDialsPainter& old) const
{
    return old.rxRate != rxRate || old.txRate != txRate || old.capacity != capacity || old.leftInset != leftInset
        || old.progress != progress || old.light != light;
}

} // namespace orvex
