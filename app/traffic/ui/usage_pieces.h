#pragma once

#include "app/kit/icons.h"
#include "app/traffic/traffic_usage.h"

#include <QAbstractButton>
#include <QWidget>

#include <optional>

namespace orvex {

class ValueAnimation;

// A selectable pill of the counters: a period or an interface of the chart.
class TrafficChoiceChip final : public QAbstractButton
{
    Q_OBJECT
public:
    TrafficChoiceChip(
        const QString& label, std::optional<Icon> icon, bool selected, bool dense, QWidget* parent = nullptr);

    bool isSelected() const { return m_selected; }
    QString label() const { return m_label; }
    QSize sizeHint() const override;
    // How selected it looks (0..1). A page that rebuilds its chips hands the new one what the old one
    // showed, and the change runs over 160 ms from there.
    qreal selectionShown() const;
    void animateSelectionFrom(qreal shown);
    bool isAnimating() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_label;
    std::optional<Icon> m_icon;
    bool m_selected;
    bool m_dense;
    ValueAnimation* m_shown;
};

// One counted interface: its name (or "All subscribers"), its download and upload, and for a
// feeder a bar of its share with its percent.
class InterfaceTotalRow final : public QAbstractButton
{
    Q_OBJECT
public:
    InterfaceTotalRow(const TrafficUsageInterface& iface, double share, std::optional<int> percent, bool selected,
        bool allSubscribers, QWidget* parent = nullptr);

    QString title() const;
    bool showsBar() const { return !m_all; }
    bool isSelected() const { return m_selected; }
    QSize sizeHint() const override;
    // As the chip's: the fill and border change over 160 ms from what the old row showed.
    qreal selectionShown() const;
    void animateSelectionFrom(qreal shown);
    bool isAnimating() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    TrafficUsageInterface m_iface;
    double m_share;
    std::optional<int> m_percent;
    bool m_selected;
    bool m_all;
    ValueAnimation* m_shown;
};

// The counted traffic of one interface as bars, one pair a bucket; a touch, or a finger moving over
// it, selects the bucket under it and the line above reads its numbers.
class UsageBarChart final : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kInfoHeight = 34;

    explicit UsageBarChart(TrafficUsageSeries series, QWidget* parent = nullptr);

    std::optional<int> selected() const { return m_selected; }
    // The text of the line above the bars.
    QString infoText() const;
    // Selects the bucket under `x` of the plot, as a touch there does.
    void touchAt(qreal x);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    TrafficUsageSeries m_series;
    std::optional<int> m_selected;
};

} // namespace orvex
