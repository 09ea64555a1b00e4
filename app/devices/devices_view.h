#pragma once

#include "app/base/enums.h"
#include "app/base/providers.h"
#include "app/devices/device_records.h"

#include <QHash>
#include <QObject>

#include <functional>

namespace orvex {

// What the devices tab shows of the list: the tower chosen, the search and its chips, and the
// three category pages with their counts. Pure but for the filter notifier.

ORVEX_ENUM(DevicesFilter, "DevicesFilter", all, down, unstable, muted)

struct DevicesFilterState
{
    bool searchOpen = false;
    QString query; // as typed
    DevicesFilter filter = DevicesFilter::all;
    bool operator==(const DevicesFilterState&) const = default;
};

// The search is open and narrows something (a query or a chip other than all).
bool isFilteringActive(const DevicesFilterState& state);
// Whether a device passes the search: by name (any case) or by address as stored, then by chip.
bool matchesDevicesFilter(
    const MonitoredDevice& device, const DeviceStatus* status, const DevicesFilterState& state, qint64 nowSecs);
// Offline for over a week (604,800 s or more).
bool isLongDown(const DeviceStatus* status, qint64 nowSecs);

struct CategoryCounts
{
    int count = 0;
    int online = 0;
    int offline = 0;
    bool operator==(const CategoryCounts&) const = default;
};

// The three pages after the tower and the search, in the list's order. They point into the list
// they were made from, which must outlive them: every poll makes them again for 500 devices.
struct DevicesPages
{
    QList<const MonitoredDevice*> broadcast;
    QList<const MonitoredDevice*> switches;
    QList<const DeviceLink*> links;
    CategoryCounts broadcastCounts;
    CategoryCounts switchCounts;
    CategoryCounts linkCounts;
};

using StatusMap = QHash<QString, DeviceStatus>;

DevicesPages devicesPages(const DevicesList& list, const StatusMap& statuses, const QString& selectedTowerId,
    const DevicesFilterState& filter, qint64 nowSecs);

// A device page split for the long-down group: the others first, then those down for a week.
struct LongDownSplit
{
    QList<const MonitoredDevice*> normal;
    QList<const MonitoredDevice*> longDown;
};
LongDownSplit splitLongDown(const QList<const MonitoredDevice*>& devices, const StatusMap& statuses, qint64 nowSecs);

// The application-wide search state of the devices tab; the header's search toggle and the tab's
// search bar share it, and it outlives the tab.
class DevicesFilterNotifier final : public QObject
{
    Q_OBJECT
public:
    const DevicesFilterState& state() const { return m_state; }
    // Opens or closes the bar; either way the query and the chip start over.
    void toggleSearch();
    void setQuery(const QString& query);
    void setFilter(DevicesFilter filter);

signals:
    void changed();

private:
    void set(DevicesFilterState next);
    DevicesFilterState m_state;
};

// The towers action of the open devices tab, which the header's towers button runs; none while no
// tab holds one. The newest view's runs; a view that goes takes back only its own, so the tab's
// comes back when a device notification's page over it closes.
class ManageTowersAction final : public QObject
{
    Q_OBJECT
public:
    bool isSet() const { return !m_held.isEmpty(); }
    void set(const QObject* owner, std::function<void()> run);
    void clear(const QObject* owner);
    void run() const;

signals:
    void changed();

private:
    QList<std::pair<const QObject*, std::function<void()>>> m_held;
};

inline const Provider<ManageTowersAction> manageTowersActionProvider{
    "manageTowersActionProvider", [](ProviderScope&) { return std::make_shared<ManageTowersAction>(); }};

inline const Provider<DevicesFilterNotifier> devicesFilterProvider{
    "devicesFilterProvider", [](ProviderScope&) { return std::make_shared<DevicesFilterNotifier>(); }};

} // namespace orvex
