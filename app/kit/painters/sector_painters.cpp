/*
 * Draws a frequency scan as a spectrum chart and a score as a ring. For the chart, scale derives
 * one frequency span from the scan and the current band; labels and paint both use it, so bars,
 * bands and numbers line up at the same width. labels chooses the numbers by priority before
 * dropping those that lack space, and paint layers the grid, bands, access points, channel use and
 * labels in that order. Painting leaves the inputs unchanged, and shouldRepaint compares the
 * inputs of two painters.
 */
#include "app/kit/painters/sector_painters.h"
#include "app/kit/painters/paint_support.h"

#include "app/kit/app_fonts.h"
#include "app/kit/ui_style.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace orvex {

using style::withAlpha;

namespace {

// Scale::x has the same 28 written into it, so the two must change together or the grid and the
// bars drift apart.
constexpr qreal kPlotLeft = 28;
constexpr qreal kPlotTop = 6;
constexpr qreal kLabelGap = 34;

// One line of text at `size` with its top-left corner at `topLeft` (line height 1.0), or centred
// on `topLeft.x()` when `centred`.
void drawLine(QPainter& p, QFont font, qreal size, int weight, const QString& text, QPointF topLeft,
    const QColor& colour, bool centred = false)
{
    // Font pixel sizes are whole numbers above zero. A size of 9.5 gives a 10 px font, while the
    // baseline below is still worked out from 9.5.
    font.setPixelSize(std::max(1, int(std::round(size))));
    font.setWeight(fontWeightOf(weight));
    const QFontMetricsF m(font);
    if (centred)
        topLeft.rx() -= m.horizontalAdvance(text) / 2;
    p.setFont(font);
    p.setPen(colour);
    p.drawText(QPointF(topLeft.x(), topLeft.y() + size * m.ascent() / (m.ascent() + m.descent())), text);
}

} // namespace

std::optional<FrequencyScanPainter::Scale> FrequencyScanPainter::scale(qreal width) const
{
    // Band edges and usage frequencies to be drawn are gathered here, because the span found from
    // them decides what fits in the plot.
    QList<qreal> fs;
    if (scan) {
        for (const auto& c : scan->ranking)
            fs << c.lo << c.hi;
        for (const auto& ap : scan->aps)
            fs << ap.lo << ap.hi;
        for (const auto& u : scan->usage)
            fs << qreal(u.freq);
    }
    // With no known current frequency the edges may still be 0, which would stretch the span down
    // to 0 MHz.
    if (currentFreq > 0)
        fs << currentLo << currentHi;
    if (fs.isEmpty())
        return std::nullopt;
    const auto [lo, hi] = std::minmax_element(fs.cbegin(), fs.cend());
    // The margin also keeps fMax above fMin when there is a single frequency, so Scale::x does not
    // divide by zero. One usage entry at 5200 gives 5195 to 5205, and on a canvas 328 wide it
    // lands at x 178.
    return Scale{*lo - 5, *hi + 5, width};
}

QList<FrequencyScanPainter::Label> FrequencyScanPainter::labels(qreal width) const
{
    const auto s = scale(width);
    if (!s)
        return {};
    // The order of this list is the priority, as the loop at the end keeps whichever label comes
    // first: current, recommended, then the ranking from low to high.
    QList<Label> wanted;
    if (currentFreq > 0)
        wanted.append({currentFreq, Label::Kind::current});
    if (scan && scan->recommendChange) {
        // Searching from the back makes the last of several candidates with the same frequency
        // count. paint searches the same way for the shaded band, so keep both alike. A
        // recommended frequency that is not in the ranking gets neither label nor band.
        for (auto it = scan->ranking.crbegin(); it != scan->ranking.crend(); ++it) {
            if (it->freq == scan->recommendFreq) {
                wanted.append({it->freq, Label::Kind::recommended});
                break;
            }
        }
    }
    if (scan) {
        QList<int> ranked;
        for (const auto& c : scan->ranking)
            ranked.append(c.freq);
        std::sort(ranked.begin(), ranked.end());
        for (const int f : ranked)
            wanted.append({f, Label::Kind::ranking});
    }
    QList<Label> drawn;
    QList<qreal> xs;
    for (const Label& label : wanted) {
        const qreal x = s->x(label.freq);
        // The distance is checked against all labels kept so far, as they do not arrive in order
        // of x. With labels at 100 and 160, one at 130 is dropped and one at 200 stays. A current
        // or recommended frequency that recurs in the ranking falls out here at distance 0.
        if (std::all_of(xs.cbegin(), xs.cend(), [x](qreal other) { return std::abs(other - x) >= kLabelGap; })) {
            drawn.append(label);
            xs.append(x);
        }
    }
    return drawn;
}

QColor FrequencyScanPainter::signalColour(int signal) const
{
    // Levels nearer 0 are stronger, so -60 is red, -70 amber, and -80 or the unknown -100 weak.
    if (signal >= -64)
        return QColor(0xEF4444);
    if (signal >= -74)
        return QColor(0xF59E0B);
    return weakColour;
}

void FrequencyScanPainter::paint(QPainter& p, const QSizeF& size) const
{
    const auto s = scale(size.width());
    if (!s)
        return;
    const qreal w = size.width();
    const qreal h = size.height();
    // The 48 px below the axis hold the usage bars and, under them, the frequency labels.
    const qreal bottom = h - 22 - 26;
    // Maps -100 dBm to the axis and -35 to kPlotTop, holding levels beyond either end. With the
    // axis at 136, -74 is 26/65 or 0.4 of the way up, at y 84.
    const auto y
        = [bottom](qreal level) { return bottom - std::clamp<qreal>((level + 100) / 65, 0, 1) * (bottom - kPlotTop); };
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    for (const int level : {-90, -80, -70, -60, -50, -40}) {
        p.setPen(QPen(gridColour, 1));
        p.drawLine(QPointF(kPlotLeft, y(level)), QPointF(w, y(level)));
        drawLine(p, textFont, 9, 500, QString::number(level), QPointF(0, y(level) - 5), labelColour);
    }
    p.setPen(QPen(gridColour, 1.2));
    p.drawLine(QPointF(kPlotLeft, bottom), QPointF(w, bottom));

    std::optional<FrequencyScanResult::Candidate> recommended;
    if (scan && scan->recommendChange) {
        for (auto it = scan->ranking.crbegin(); it != scan->ranking.crend(); ++it) {
            if (it->freq == scan->recommendFreq) {
                recommended = *it;
                break;
            }
        }
    }
    if (recommended)
        p.fillRect(QRectF(QPointF(s->x(recommended->lo), kPlotTop), QPointF(s->x(recommended->hi), bottom)),
            withAlpha(recommendedColour, 0.14));
    if (currentFreq > 0) {
        const QRectF band(QPointF(s->x(currentLo), kPlotTop), QPointF(s->x(currentHi), bottom));
        p.fillRect(band, withAlpha(currentColour, 0.1));
        p.setPen(QPen(currentColour, 1.4));
        p.setBrush(Qt::NoBrush);
        p.drawRect(band);
    }

    if (scan) {
        // The strongest last, on top.
        QList<FrequencyScanResult::AccessPoint> aps = scan->aps;
        // Sorts a copy, as the shared scan is const; equal signals keep their scan order.
        std::stable_sort(aps.begin(), aps.end(), [](const auto& a, const auto& b) { return a.signal < b.signal; });
        for (const auto& ap : aps) {
            const QColor colour = signalColour(ap.signal);
            // One pixel off each side separates adjacent bands. A band under 2 px wide turns
            // inside out by this, which normalized() below puts right.
            const QRectF bar(QPointF(s->x(ap.lo) + 1, y(ap.signal)), QPointF(s->x(ap.hi) - 1, bottom));
            const QPainterPath shape = paint::topRounded(bar.normalized(), 6);
            p.fillPath(shape, withAlpha(colour, 0.22));
            p.setPen(QPen(withAlpha(colour, 0.85), 1.2));
            p.setBrush(Qt::NoBrush);
            p.drawPath(shape);
        }
        // Use is drawn relative to the busiest channel, but to no less than 30, so that light
        // traffic still looks light: a peak of 15 gives a bar 10 px high out of 20.
        qreal top = 30;
        for (const auto& u : scan->usage)
            top = std::max(top, u.use);
        p.setPen(Qt::NoPen);
        p.setBrush(withAlpha(useBarColour, 0.75));
        for (const auto& u : scan->usage) {
            const qreal v = std::clamp<qreal>(u.use, 0, top) / top;
            p.drawRoundedRect(QRectF(s->x(u.freq) - 3, bottom + 23 - 20 * v, 6, 20 * v), 2, 2);
        }
    }

    for (const Label& label : labels(w)) {
        const bool bold = label.kind != Label::Kind::ranking;
        const QColor colour = label.kind == Label::Kind::current
            ? currentColour
            : (label.kind == Label::Kind::recommended ? recommendedColour : labelColour);
        drawLine(p, textFont, 9.5, bold ? 800 : 500, QString::number(label.freq), QPointF(s->x(label.freq), h - 17),
            colour, true);
    }
    p.restore();
}

bool FrequencyScanPainter::shouldRepaint(const FrequencyScanPainter& old) const
{
    // The scan is compared by pointer, not by content, so new results must come in a new object to
    // count as a change.
    return old.scan != scan || old.currentFreq != currentFreq || old.currentLo != currentLo
        || old.currentHi != currentHi || old.gridColour != gridColour || old.labelColour != labelColour
        || old.currentColour != currentColour || old.recommendedColour != recommendedColour
        || old.useBarColour != useBarColour || old.weakColour != weakColour || old.textFont != textFont;
}

void ScoreRingPainter::paint(QPainter& p, const QSizeF& size) const
{
    // The pen is centred on the ellipse, so pulling in half the stroke keeps its outer edge within
    // size: 40 px with a stroke of 6 leaves an ellipse 34 across.
    const QRectF ring
        = QRectF(QPointF(0, 0), size).adjusted(strokeWidth / 2, strokeWidth / 2, -strokeWidth / 2, -strokeWidth / 2);
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(trackColour, strokeWidth, Qt::SolidLine, Qt::RoundCap));
    p.drawEllipse(ring);
    // At 0 or below just the track shows. A progress of 0.25 becomes a span of -1440 sixteenths, a
    // quarter turn clockwise.
    if (progress > 0) {
        p.setPen(QPen(progressColour, strokeWidth, Qt::SolidLine, Qt::RoundCap));
        // From 12 o'clock clockwise (Qt counts counter-clockwise in sixteenths of a degree).
        p.drawArc(ring, 90 * 16, -int(std::round(360 * 16 * std::clamp<qreal>(progress, 0, 1))));
    }
    p.restore();
}

} // namespace orvex
