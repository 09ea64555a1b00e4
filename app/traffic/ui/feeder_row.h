#pragma once

#include "app/kit/painters/link_flow.h"
#include "app/traffic/live_traffic.h"

#include <QAbstractButton>
#include <QFont>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <optional>

namespace orvex {

// How a one-line label fits a width: left as it is, shrunk (down to 78 %), abbreviated (and
// shrunk), or at 78 % cut to the longest start that fits (`cut`: no ellipsis then).
struct FittedLabel
{
    QString text;
    qreal size = 10;
    bool cut = false;
};
FittedLabel autoFitLabel(const QString& text, const QFont& font, qreal width);

enum class FeederTileSize { full, compact, small, micro };
FeederTileSize feederTileSize(qreal width);

// Where the feeders' lines meet, as a fraction of the branches' width: under the middle of the
// live chart's plot (the card starting `cardLeft` into the row), the branches starting `start` in.
qreal feederAnchorFraction(qreal rowWidth, qreal cardLeft, qreal start);

// One feeder on the dashboard: its name fitted to the tile, and the rate of its counted direction
// in its colour (grey while below 0.01 Mbps). A tap flips the direction; a long press opens the
// graph settings.
class FeederRateTile final : public QAbstractButton
{
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds kLongPress{500};

    FeederRateTile(const TrafficFeederRate& rate, qreal width, QWidget* parent = nullptr);

    void setRate(const TrafficFeederRate& rate);
    void setOnLongPress(std::function<void()> onLongPress) { m_onLongPress = std::move(onLongPress); }
    const TrafficFeederRate& rate() const { return m_rate; }
    double value() const { return m_rate.shownRate(); }
    bool isActive() const { return value() >= 0.01; }
    FeederTileSize sizeClass() const { return feederTileSize(width()); }
    QColor shownColour() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    TrafficFeederRate m_rate;
    std::function<void()> m_onLongPress;
    QTimer m_hold;
    bool m_held = false;
};

// "Add an interface to watch": the dashboard's way to its first feeder.
class AddInterfaceTile final : public QAbstractButton
{
    Q_OBJECT
public:
    explicit AddInterfaceTile(QWidget* parent = nullptr);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
};

// The row under the hero: nothing before the card tells its feeders; the add tile while there are
// none; else the usage tile beside the feeders hanging from a point under the chart's plot (compact
// from 5 feeders). Laid out left to right in both languages.
class FeederRow final : public QWidget
{
    Q_OBJECT
public:
    FeederRow(QWidget* usageTile, QWidget* parent = nullptr);

    // `cardLeft`: where the live card starts in the row.
    void setRates(const std::optional<QList<TrafficFeederRate>>& rates, qreal cardLeft);
    void setOnToggle(std::function<void(const QString& name)> onToggle);
    void setOnSettings(std::function<void()> onSettings) { m_onSettings = std::move(onSettings); }
    void setOnAdd(std::function<void()> onAdd) { m_onAdd = std::move(onAdd); }

    bool isCompact() const { return m_compact; }
    AddInterfaceTile* addTile() const { return m_add; }
    LinkFlowStrip* branches() const { return m_strip; }
    QWidget* usageTile() const { return m_usage; }
    QList<FeederRateTile*> tiles() const;
    int rowHeight() const;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void place();

    std::optional<QList<TrafficFeederRate>> m_rates;
    qreal m_cardLeft = 62;
    bool m_compact = false;
    QWidget* m_usage;
    AddInterfaceTile* m_add;
    LinkFlowStrip* m_strip;
    std::function<void()> m_onSettings;
    std::function<void()> m_onAdd;
};

// The rates of a feeder list as the branches show them.
QList<LinkRate> linkRatesOf(const QList<TrafficFeederRate>& rates);

} // namespace orvex
