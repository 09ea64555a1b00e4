/*
 * Turns a flat device list into the lines of the watched-devices list and holds the state behind
 * it. load() fills the devices, toggleMonitored() flips one of them before the backend answers,
 * and both emit changed() so that a view can read the getters again. Both ask for a client on
 * every call, give up when there is none, and check after the wait that the object still lives.
 */
#include "app/devices/monitored_devices.h"

#include "app/devices/devices_api.h"

#include <QPointer>

using namespace Qt::StringLiterals;

namespace orvex {

QList<MonitoredEntry> monitoredEntries(const QList<MonitoredDevice>& devices)
{
    QList<MonitoredEntry> entries;
    entries.append(MonitoredEntry{});
    // One bucket for each key, at the key's own index, so the second loop can name a header by its
    // bucket number. An unknown category has index -1 and lands in bucket 0, the sectors.
    QList<QList<MonitoredDevice>> groups(kMonitoredGroups.size());
    for (const MonitoredDevice& device : devices) {
        const qsizetype index = kMonitoredGroups.indexOf(device.category);
        groups[index < 0 ? 0 : index].append(device);
    }
    for (qsizetype g = 0; g < groups.size(); ++g) {
        const QList<MonitoredDevice>& group = groups[g];
        if (group.isEmpty())
            continue;
        entries.append(MonitoredEntry{MonitoredEntry::Kind::header, kMonitoredGroups[g], std::nullopt, false, false});
        // A group's only device is both first and last.
        for (qsizetype i = 0; i < group.size(); ++i)
            entries.append(MonitoredEntry{MonitoredEntry::Kind::device, {}, group[i], i == 0, i == group.size() - 1});
    }
    return entries;
}

const char* monitoredCategoryLabel(const QString& key)
{
    if (key == u"link_master")
        return "monitored_cat_link_master";
    if (key == u"link_slave")
        return "monitored_cat_link_slave";
    if (key == u"switch")
        return "monitored_cat_switch";
    return "monitored_cat_sector";
}

MonitoredDevicesState::MonitoredDevicesState(ClientSource clients, QObject* parent)
    : QObject(parent), m_clients(std::move(clients))
{ }

QCoro::Task<> MonitoredDevicesState::load()
{
    const std::shared_ptr<BackendClient> client = m_clients();
    // Raised even when no client follows, so an older load still waiting can't write its reply
    // over this state.
    const quint64 generation = ++m_loadGeneration;
    m_loading = true;
    m_error.clear();
    emit changed();
    if (!client) {
        m_loading = false;
        emit changed();
        co_return;
    }
    QPointer<MonitoredDevicesState> self(this);
    auto loading = DevicesApi(client).listDevices();
    const ApiResult<DevicesList> result = co_await loading;
    // A refresh started meanwhile answers for the page.
    if (!self || generation != m_loadGeneration)
        co_return;
    m_loading = false;
    if (result.isSuccess())
        m_devices = result.value().allDevices();
    else
        m_error = result.error().message;
    emit changed();
}

void MonitoredDevicesState::setFlag(const QString& id, bool monitored)
{
    // A link end can also be listed among the sectors: every row of the id follows.
    for (MonitoredDevice& d : m_devices)
        if (d.id == id)
            d.alertMonitored = monitored;
}

QCoro::Task<> MonitoredDevicesState::toggleMonitored(MonitoredDevice device, bool monitored)
{
    const QString id = device.id;
    if (m_busy.contains(id))
        co_return;
    const std::shared_ptr<BackendClient> client = m_clients();
    if (!client)
        co_return;
    // Marked only once a client exists: the early returns above leave no id behind that nothing
    // would remove.
    m_busy.insert(id);
    setFlag(id, monitored);
    emit changed();
    QPointer<MonitoredDevicesState> self(this);
    auto sending = DevicesApi(client).setAlertMonitored(id, monitored);
    const ApiResult<bool> result = co_await sending;
    if (!self)
        co_return;
    // The value put back is the opposite of the one sent, so callers should pass a real change.
    if (result.isFailure())
        setFlag(id, !monitored);
    m_busy.remove(id);
    emit changed();
}

} // namespace orvex
