#pragma once

#include "app/base/json.h"

#include <QList>
#include <QObject>
#include <QSet>
#include <QString>

namespace orvex {

// One network problem the backend found: "deth" (a sector or link on a 10 Mbps Ethernet), "lanoff"
// (a subscriber's cable unplugged), "lan10" (a subscriber on a 10 Mbps cable), "sig" (a weak
// signal); other kinds may come.
struct NetworkAlert
{
    QString key;
    QString kind;
    QString name;
    QString sub;
    QString value;
    bool acked = false;

    static NetworkAlert fromJson(const JsonObject& json);
    bool operator==(const NetworkAlert&) const = default;
};

// A router's network problems and what the backend examined to find them.
struct NetworkAlerts
{
    QList<NetworkAlert> alerts;
    qint64 unacked = 0;
    qint64 subscribers = 0;
    qint64 read = 0;
    qint64 devices = 0;
    bool routerOk = true;

    static NetworkAlerts fromJson(const JsonObject& json);
    bool operator==(const NetworkAlerts&) const = default;
};

// A copy with the alerts of `keys` acknowledged and the count of the rest.
NetworkAlerts markAlertsAcked(const NetworkAlerts& alerts, const QSet<QString>& keys);
// The keys of the alerts not yet acknowledged, in list order.
QStringList unackedKeys(const NetworkAlerts& alerts);
// The keys as the backend takes them: a JSON array of strings without spaces.
QString alertKeysJson(const QStringList& keys);

// A copy with the alerts of `keys` that `before` held unacknowledged unacknowledged again (a failed
// acknowledgement puts back what it marked), and the count of the rest.
NetworkAlerts restoreAlertsUnacked(const NetworkAlerts& alerts, const NetworkAlerts& before, const QSet<QString>& keys);

// Raised each time a problems view closes, so that every badge reads again. UI thread.
class NetAlertsRefresh final : public QObject
{
    Q_OBJECT
public:
    static NetAlertsRefresh& instance();
    int value() const { return m_value; }
    void raise();

signals:
    void raised(int value);

private:
    NetAlertsRefresh() = default;
    int m_value = 0;
};

// The four kinds the problems view lists, in its order.
inline constexpr const char* kAlertProblemKinds[] = {"deth", "lanoff", "lan10", "sig"};

} // namespace orvex
