/*
 * Draws the RX and TX chart through a painter chosen by look, and keeps the result as a picture.
 * The setters store their input and ask for a repaint; frame() then gathers it all, with the eased
 * rates and the scale, into a TrafficChartFrame. paintEvent redraws the picture only when that
 * frame, the pixel size or the theme revision differs from the last, and otherwise copies it.
 */
#include "app/kit/painters/traffic_chart.h"

#include "app/kit/app_theme.h"
#include "app/kit/easing.h"
#include "app/kit/painters/capacity_painters.h"
#include "app/kit/value_animation.h"

#include <QPainter>
#include <QPainterPath>

#include <array>
#include <cmath>

namespace orvex {

using namespace Qt::StringLiterals;

namespace {

constexpr std::chrono::milliseconds kEaseTime{480};
constexpr std::array<qreal, 13> kScaleSteps{10, 20, 50, 100, 200, 500, 1000, 2500, 5000, 10000, 25000, 40000, 100000};

// Starts from `start` and passes over samples that are not numbers, since no comparison with them
// is true.
qreal largest(const ChartSeries& series, qreal start)
{
    qreal m = start;
    for (const qreal v : series) {
        if (v > m)
            m = v;
    }
    return m;
}

} // namespace

qreal chartCapacityScale(std::optional<qreal> capacity, qreal top)
{
    if (capacity && *capacity > 0)
        return *capacity;
    for (const qreal step : kScaleSteps) {
        // A top of 95 needs 104.5, so 100 is passed over and 200 chosen.
        if (step >= 1.1 * top)
            return step;
    }
    return kScaleSteps.back();
}

void TrafficChartFrame::paint(QPainter& p, const QRectF& area) const
{
    p.save();
    // Intersects rather than replaces, so a rounded clip set by the caller still holds.
    p.setClipRect(area, Qt::IntersectClip);
    p.translate(area.topLeft());
    const QSizeF whole = area.size();
    // The background fills the whole area, while the chart further down keeps inside the insets.
    // The two capacity looks have none.
    if (style == u"wave")
        WaveGridPainter{light}.paint(p, whole);
    else if (style != u"meter" && style != u"gauges")
        ChartGridPainter{light}.paint(p, whole);

    const QRectF inner = QRectF(QPointF(0, 0), whole).marginsRemoved(insets);
    if (inner.width() > 0 && inner.height() > 0) {
        p.translate(inner.topLeft());
        const QSizeF size = inner.size();
        // The gutter counts from the area's left edge, so what the left inset already takes is
        // subtracted: 40 with an inset of 12 leaves 28.
        const qreal inset = std::max<qreal>(gutter - insets.left(), 0);
        if (style == u"meter")
            CapacityBarsPainter{rxShown, txShown, rxPeak, txPeak, scale, inset, reveal, light}.paint(p, size);
        else if (style == u"gauges")
            TwinDialsPainter{rxShown, txShown, scale, inset, reveal, light}.paint(p, size);
        else if (style == u"wave")
            WaveChartPainter{rx, tx, peak, reveal, light}.paint(p, size);
        else if (style == u"ecg")
            EcgChartPainter{rx, tx, peak, reveal}.paint(p, size);
        else if (style == u"smooth")
            CurvesChartPainter{rx, tx, peak, reveal, light}.paint(p, size);
        else if (style == u"matrix")
            MatrixChartPainter{rx, tx, peak, reveal, light}.paint(p, size);
        else
            BarsChartPainter{rx, tx, peak, reveal, light, style == u"capped"}.paint(p, size);
    }
    p.restore();
}

// A new field that affects the drawing must be compared here too, or the widget goes on showing
// its old picture.
bool TrafficChartFrame::samePicture(const TrafficChartFrame& o) const
{
    return style == o.style && sameSeries(rx, o.rx) && sameSeries(tx, o.tx) && peak == o.peak && rxShown == o.rxShown
        && txShown == o.txShown && rxPeak == o.rxPeak && txPeak == o.txPeak && scale == o.scale && reveal == o.reveal
        && gutter == o.gutter && insets == o.insets && light == o.light;
}

TrafficChart::TrafficChart(QWidget* parent) : QWidget(parent), m_style(u"bars"_s), m_motion(new ValueAnimation(this, 1))
{
    repaintOnThemeChange(this);
}

void TrafficChart::setStyle(const QString& style)
{
    if (style == m_style)
        return;
    m_style = style;
    update();
}

void TrafficChart::setSeries(const ChartSeries& rx, const ChartSeries& tx, qreal peak)
{
    m_rx = rx;
    m_tx = tx;
    m_peak = peak;
    update();
}

void TrafficChart::setRates(qreal rxNow, qreal txNow)
{
    if (!m_rxNow || !m_txNow) {
        // The first reading shows at once.
        m_rxFrom = m_rxTo = rxNow;
        m_txFrom = m_txTo = txNow;
        m_rxNow = rxNow;
        m_txNow = txNow;
        m_motion->setValue(1);
        update();
        return;
    }
    if (rxNow == *m_rxNow && txNow == *m_txNow)
        return; // a rate that is not a number never counts as equal
    // Read before the targets and the motion change, because it tells how far the running ease has
    // come. Halfway in value from 100 to 200, a new rate starts from 150, so the shown rate does
    // not jump.
    const qreal e = eased();
    m_rxFrom = m_rxFrom + (m_rxTo - m_rxFrom) * e;
    m_txFrom = m_txFrom + (m_txTo - m_txFrom) * e;
    m_rxTo = rxNow;
    m_txTo = txNow;
    m_rxNow = rxNow;
    m_txNow = txNow;
    if (isCapacityChartStyle(m_style)) {
        m_motion->setValue(0);
        m_motion->animateTo(1, kEaseTime);
    } else {
        // The other looks do not draw the eased rates, so the motion goes straight to its end and
        // runs no animation.
        m_motion->setValue(1);
    }
    update();
}

void TrafficChart::setCapacity(std::optional<qreal> capacity)
{
    m_capacity = capacity;
    update();
}

void TrafficChart::setReveal(qreal reveal)
{
    if (reveal == m_reveal)
        return;
    m_reveal = reveal;
    update();
}

void TrafficChart::setGutter(qreal gutter)
{
    m_gutter = gutter;
    update();
}

void TrafficChart::setInsets(const QMarginsF& insets)
{
    m_insets = insets;
    update();
}

void TrafficChart::setCornerRadius(qreal radius)
{
    m_cornerRadius = radius;
    update();
}

// Progress of the ease after its curve. The clamp keeps the curve's input between 0 and 1.
qreal TrafficChart::eased() const
{
    return easingCurve(Curve::easeOutCubic).valueForProgress(std::clamp<qreal>(m_motion->value(), 0, 1));
}

qreal TrafficChart::rxShown() const
{
    // Blends from the start to the target, so it equals the latest rate once the ease is over.
    return m_rxFrom + (m_rxTo - m_rxFrom) * eased();
}

qreal TrafficChart::txShown() const
{
    return m_txFrom + (m_txTo - m_txFrom) * eased();
}

bool TrafficChart::isEasing() const
{
    return m_motion->isRunning();
}

TrafficChartFrame TrafficChart::frame() const
{
    TrafficChartFrame f;
    f.style = normalizeChartStyle(m_style);
    f.rx = m_rx;
    f.tx = m_tx;
    f.peak = m_peak;
    f.rxShown = rxShown();
    f.txShown = txShown();
    // The current rate counts along with the samples, so the peak is not below it even when the
    // series has yet to include it.
    f.rxPeak = largest(m_rx, m_rxNow.value_or(0));
    f.txPeak = largest(m_tx, m_txNow.value_or(0));
    // Built from the peaks rather than the eased rates, so the scale holds still while a reading
    // eases in.
    f.scale = chartCapacityScale(m_capacity, std::max(f.rxPeak, f.txPeak));
    f.reveal = m_reveal;
    f.gutter = m_gutter;
    f.insets = m_insets;
    f.light = appColors().light;
    return f;
}

void TrafficChart::paintEvent(QPaintEvent*)
{
    const TrafficChartFrame now = frame();
    const qreal dpr = devicePixelRatioF();
    const QSize pixels = (QSizeF(size()) * dpr).toSize();
    // The palette's revision is part of the picture too: the series colours follow it.
    const int theme = AppTheme::instance().themeRevision();
    // The size is compared in pixels, so a move to a screen with another ratio redraws as well:
    // 320 by 150 needs 640 by 300 at a ratio of 2.
    if (!m_pictureFrame || !m_pictureFrame->samePicture(now) || m_picture.size() != pixels || m_pictureTheme != theme) {
        m_picture = QPixmap(pixels);
        m_picture.setDevicePixelRatio(dpr);
        m_picture.fill(Qt::transparent);
        QPainter p(&m_picture);
        p.setRenderHint(QPainter::Antialiasing);
        if (m_cornerRadius > 0) {
            QPainterPath clip;
            clip.addRoundedRect(QRectF(rect()), m_cornerRadius, m_cornerRadius);
            // Clips inside the picture, whose transparent fill then shows at the corners.
            p.setClipPath(clip);
        }
        now.paint(p, QRectF(rect()));
        // Stored together with the theme as what the picture now shows, for the test on the next
        // paint.
        m_pictureFrame = now;
        m_pictureTheme = theme;
    }
    QPainter p(this);
    p.drawPixmap(0, 0, m_picture);
}

} // namespace orvex
