#pragma once

// What the backend's VPN links have in common, whichever network they join (EarthLink's, a SAS4
// company's): the poll of a status indicator, which reads only while the indicator is seen and the
// program is in the foreground, and the age text of a link's state.

#include <QObject>
#include <QString>
#include <QTimer>

#include <chrono>
#include <functional>
#include <optional>
#include <utility>

namespace orvex {

// "just now", "5m ago", "3h ago", "2d ago" (Arabic "الآن", "منذ 5 د", "منذ 3 س", "منذ 2 يوم").
QString vpnAgeText(qint64 seconds, const QString& lang);

// The poll of one indicator: while it is active (its view is seen) and the program is in the
// foreground it calls `read` every `period()`. Turning active reads at once; a return to the
// foreground restarts the period without a read. The period is chosen again only when `reschedule`
// runs: at those two moments, and when the watched pair (state, linked) of the status changes
// (`watch`). Whoever reads keeps its loads single-flight, so several indicators share one load.
class VpnLinkPoller final : public QObject
{
    Q_OBJECT
public:
    using Key = std::optional<std::pair<QString, bool>>;

    VpnLinkPoller(
        std::function<void()> read, std::function<std::chrono::milliseconds()> period, QObject* parent = nullptr);

    // Whether the indicator can be seen; turning true reads at once.
    void setActive(bool active);
    bool active() const { return m_active; }
    // The indicator's first frame: one read, then the period.
    void start();
    // The status changed: a new (state, linked) pair chooses the period again.
    void watch(const Key& key);
    void reschedule();
    bool timerRunning() const { return m_timer.isActive(); }
    std::chrono::milliseconds period() const { return m_period; }

private:
    bool canRead() const;

    std::function<void()> m_read;
    std::function<std::chrono::milliseconds()> m_periodOf;
    QTimer m_timer;
    std::chrono::milliseconds m_period{0};
    Key m_seen;
    bool m_active = true;
};

} // namespace orvex
