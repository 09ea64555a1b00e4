#pragma once

#include "app/devices/device_records.h"

#include <QList>
#include <QObject>
#include <QSet>
#include <QString>

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>
#include <optional>

namespace orvex {

class BackendClient;

// One line of the watched-devices list: the help line, a group's header or a device.
struct MonitoredEntry
{
    enum class Kind { help, header, device };
    Kind kind = Kind::help;
    QString title; // the group key of a header
    std::optional<MonitoredDevice> device;
    bool first = false;
    bool last = false;
};

// The group keys in the order they are listed; a device of another category counts as a sector.
inline const QStringList kMonitoredGroups{
    QStringLiteral("sector"), QStringLiteral("link_master"), QStringLiteral("link_slave"), QStringLiteral("switch")};

// The help line, then each group that holds a device: its header and its devices in list order.
QList<MonitoredEntry> monitoredEntries(const QList<MonitoredDevice>& devices);
// The text key of a group's header.
const char* monitoredCategoryLabel(const QString& key);

// The page that chooses which devices raise alerts: the devices of the monitor and a switch each,
// changed at once and put back when the backend refuses. Replies after the page closed are dropped.
class MonitoredDevicesState final : public QObject
{
    Q_OBJECT
public:
    using ClientSource = std::function<std::shared_ptr<BackendClient>()>;

    explicit MonitoredDevicesState(ClientSource clients, QObject* parent = nullptr);

    bool loading() const { return m_loading; }
    const QString& error() const { return m_error; }
    const QList<MonitoredDevice>& devices() const { return m_devices; }
    bool isBusy(const QString& id) const { return m_busy.contains(id); }

    QCoro::Task<> load();
    // Sends the device's new flag; a second change while the first runs does nothing.
    QCoro::Task<> toggleMonitored(MonitoredDevice device, bool monitored);

signals:
    // One redraw.
    void changed();

private:
    void setFlag(const QString& id, bool monitored);

    ClientSource m_clients;
    bool m_loading = true;
    QString m_error;
    QList<MonitoredDevice> m_devices;
    QSet<QString> m_busy;
    quint64 m_loadGeneration = 0;
};

} // namespace orvex
