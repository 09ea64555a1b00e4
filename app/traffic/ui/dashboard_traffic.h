#pragma once

#include <QPointer>
#include <QWidget>

#include <memory>

namespace orvex {

class AppController;
class AnimationActivity;
class FeederRow;
class LiveTrafficCard;
class LiveTrafficModel;
class NetworkAlertsBadge;
class TrafficUsageTile;

// The traffic of the dashboard's hero: the live card beside the ring the dashboard hands over (the
// ring stands at the left, 30 from the top, the card from 70 before the ring's right edge to the
// right), and under them the feeders' row. It follows the controller's current router, the dashboard's interfaces and
// the chart look, samples only while it can be seen, and keeps its state across the dashboard's rebuilds.
class DashboardTraffic final : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kTop = 30;
    // Where the card starts, counted back from the ring's right edge (the chart's plot starts 72
    // into the card).
    static constexpr int kCardOverlap = 70;

    DashboardTraffic(AppController& controller, QWidget* ring, QWidget* parent = nullptr);
    ~DashboardTraffic() override;

    LiveTrafficModel& model() const { return *m_model; }
    LiveTrafficCard* card() const { return m_card; }
    FeederRow* feederRow() const { return m_row; }
    TrafficUsageTile* usageTile() const { return m_usage; }
    NetworkAlertsBadge* alertsBadge() const { return m_badge; }
    // The graph settings over the dashboard (nothing while the router lists no interfaces).
    void openGraphSettings();
    // From the add tile: a feeder's picker when the router lists interfaces, else nothing.
    void addFeederOrOpenSettings();
    // The traffic counters of the router, over the dashboard; the tile reads again when they close.
    void openCounters();
    // The hero's height: the ring's (132 by default) and the row above it.
    int heroHeight() const;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void follow();
    void followFeeders();
    void place();
    int cardLeft() const;

    QPointer<AppController> m_controller;
    QPointer<QWidget> m_ring;
    std::unique_ptr<LiveTrafficModel> m_model;
    LiveTrafficCard* m_card;
    TrafficUsageTile* m_usage;
    FeederRow* m_row;
    NetworkAlertsBadge* m_badge;
    AnimationActivity* m_shown;
};

} // namespace orvex
