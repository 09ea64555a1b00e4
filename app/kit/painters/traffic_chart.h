#pragma once

#include "app/kit/painters/chart_painters.h"

#include <QMarginsF>
#include <QPixmap>
#include <QWidget>

#include <optional>

namespace orvex {

class ValueAnimation;

// The full scale of the capacity looks: the port speed when it is above 0, else the first step of
// 10, 20, 50, 100, 200, 500, 1000, 2500, 5000, 10000, 25000, 40000, 100000 that is at least 1.1
// times `top`, else 100000.
qreal chartCapacityScale(std::optional<qreal> capacity, qreal top);

// Everything one frame of the chart needs, so that a preview can draw it without a widget.
struct TrafficChartFrame
{
    QString style; // normalised
    ChartSeries rx;
    ChartSeries tx;
    qreal peak = 1; // top of the series looks' scale
    qreal rxShown = 0; // the eased current rates of the capacity looks
    qreal txShown = 0;
    qreal rxPeak = 0;
    qreal txPeak = 0;
    qreal scale = 100; // full scale of the capacity looks
    qreal reveal = 1;
    qreal gutter = 0;
    QMarginsF insets;
    bool light = true;

    void paint(QPainter& painter, const QRectF& area) const;
    // Whether this frame draws the same picture as `other`: the painters' repaint tests all say no
    // (series compared by identity).
    bool samePicture(const TrafficChartFrame& other) const;
};

// The RX and TX traffic chart in one of eight looks: six draw the recent series over a faint
// background, "meter" and "gauges" show the current rates against the capacity and ease a new
// reading in over 480 ms. Rates are in Mbps.
class TrafficChart final : public QWidget
{
    Q_OBJECT
public:
    explicit TrafficChart(QWidget* parent = nullptr);

    void setStyle(const QString& style);
    // New samples (oldest first) and the top of their scale.
    void setSeries(const ChartSeries& rx, const ChartSeries& tx, qreal peak);
    // The current rates; the capacity looks ease from what they show now to these.
    void setRates(qreal rxNow, qreal txNow);
    void setCapacity(std::optional<qreal> capacity);
    void setReveal(qreal reveal);
    void setGutter(qreal gutter);
    void setInsets(const QMarginsF& insets);
    // Clips the chart to a rectangle with these corners (0: square corners).
    void setCornerRadius(qreal radius);

    QString style() const { return m_style; }
    // The rates the capacity looks show at this moment.
    qreal rxShown() const;
    qreal txShown() const;
    bool isEasing() const;
    TrafficChartFrame frame() const;

    QSize sizeHint() const override { return {320, 150}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    qreal eased() const;

    QString m_style;
    ChartSeries m_rx;
    ChartSeries m_tx;
    qreal m_peak = 1;
    std::optional<qreal> m_rxNow;
    std::optional<qreal> m_txNow;
    std::optional<qreal> m_capacity;
    qreal m_reveal = 1;
    qreal m_gutter = 0;
    QMarginsF m_insets;
    qreal m_cornerRadius = 0;
    ValueAnimation* m_motion;
    // The last picture, kept while no painter would repaint (as a layer that is not redrawn).
    QPixmap m_picture;
    std::optional<TrafficChartFrame> m_pictureFrame;
    int m_pictureTheme = -1;
    qreal m_rxFrom = 0;
    qreal m_rxTo = 0;
    qreal m_txFrom = 0;
    qreal m_txTo = 0;
};

} // namespace orvex
