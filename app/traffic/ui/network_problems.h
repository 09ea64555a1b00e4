#pragma once

#include "app/traffic/network_alerts.h"

#include <QAbstractButton>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>
#include <optional>

class QVBoxLayout;

namespace orvex {

class AnimationActivity;
class BackendClient;
class BottomSheetFrame;

using TrafficClient = std::function<std::shared_ptr<BackendClient>()>;

// The weak signal limit inside Arabic text, its minus kept in front of the number.
QString weakSignalLimitText();

// A router's network problems in four groups, with "I know" on each new one (and on all of them
// from two up) for a manager, and what the backend examined. It reads the list as it opens; an
// acknowledgement marks its rows at once and puts them back with the error when it fails. "Close"
// hands the current alerts back to the opener.
class NetworkProblemsView final : public QWidget
{
    Q_OBJECT
public:
    NetworkProblemsView(TrafficClient client, QString routerId, NetworkAlerts alerts, bool startsEmpty,
        bool isCollector, QWidget* parent = nullptr);

    const NetworkAlerts& alerts() const { return m_alerts; }
    bool isLoading() const { return m_loading; }
    const QString& error() const { return m_error; }
    QString headerText() const;

    QCoro::Task<> load();
    QCoro::Task<> acknowledge(QStringList keys);

private:
    void rebuild();
    QWidget* alertRow(const NetworkAlert& alert);

    TrafficClient m_client;
    QString m_routerId;
    NetworkAlerts m_alerts;
    bool m_startsEmpty;
    bool m_isCollector;
    QSet<QString> m_busy;
    QString m_error;
    bool m_loading = true;
    QVBoxLayout* m_column;
};

// The frame of the problems sheet of a router (none: read as it opens).
BottomSheetFrame* networkProblemsSheet(
    TrafficClient client, QString routerId, std::optional<NetworkAlerts> alerts, bool isCollector);

// Shows the problems view as a sheet; its result is the alerts "Close" handed back (none when
// the sheet was pulled away). Every badge reads again when it closes.
QCoro::Task<std::optional<NetworkAlerts>> showNetworkProblems(
    QWidget* context, TrafficClient client, QString routerId, std::optional<NetworkAlerts> alerts, bool isCollector);

// The small pill of the router's network problems in the hero: red with the count of new ones,
// green once all are known; nothing before the first answer. It reads every 180 s while it can be
// seen and the program is in the foreground, and whenever a problems view closes; one read at a
// time, another router's answer dropped. A tap opens the problems.
class NetworkAlertsBadge final : public QAbstractButton
{
    Q_OBJECT
public:
    static constexpr std::chrono::seconds kEvery{180};

    NetworkAlertsBadge(TrafficClient client, std::function<bool()> isCollector, QWidget* parent = nullptr);

    void setRouterId(const QString& routerId);
    const std::optional<NetworkAlerts>& alerts() const { return m_alerts; }
    bool isRed() const { return m_alerts && m_alerts->unacked > 0; }
    QCoro::Task<> load();
    QCoro::Task<> openProblems();
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void follow();

    TrafficClient m_client;
    std::function<bool()> m_isCollector;
    QString m_routerId;
    std::optional<NetworkAlerts> m_alerts;
    bool m_loading = false;
    bool m_readAgain = false; // a refresh was asked while a read ran
    QTimer m_timer;
    AnimationActivity* m_shown;
};

} // namespace orvex
