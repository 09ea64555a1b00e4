#pragma once

#include "app/traffic/traffic_usage.h"

#include <QAbstractButton>
#include <QTimer>

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>
#include <optional>

namespace orvex {

class AnimationActivity;
class BackendClient;

// The dashboard's small tile of today's counted download beside the feeders: "Usage" until the
// router counts something. It reads again every 300 s while it can be seen, whenever the router or
// the watched feeders change, and after the counters close; an answer for a router or feeders no
// longer shown is dropped, and a failure keeps the last figure.
class TrafficUsageTile final : public QAbstractButton
{
    Q_OBJECT
public:
    static constexpr std::chrono::seconds kEvery{300};

    explicit TrafficUsageTile(std::function<std::shared_ptr<BackendClient>()> client, QWidget* parent = nullptr);

    // `key`: the watched feeders' names joined by "|".
    void setWatched(const QString& routerId, const QString& key);
    void setCompact(bool compact);
    void setOnOpen(std::function<void()> onOpen) { m_onOpen = std::move(onOpen); }
    QCoro::Task<> load();

    const std::optional<TrafficUsageTotals>& totals() const { return m_totals; }
    // What the tile reads: today's download, or "Usage".
    QString caption() const;
    bool isPolling() const { return m_timer.isActive(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void follow(bool active);

    std::function<std::shared_ptr<BackendClient>()> m_client;
    QString m_routerId;
    QString m_key;
    bool m_compact = false;
    std::optional<TrafficUsageTotals> m_totals;
    int m_generation = 0;
    bool m_loading = false;
    QTimer m_timer;
    AnimationActivity* m_shown;
    std::function<void()> m_onOpen;
};

} // namespace orvex
