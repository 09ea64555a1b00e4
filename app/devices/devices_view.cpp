/*
 * Turns the device list and the status map into what the tab displays: pages of broadcast devices,
 * switches and links with their counts, narrowed by tower, search text and filter. devicesPages
 * does the sorting and asks matchesDevicesFilter about each device, and splitLongDown parts a
 * page's devices by how long they have been down. The results hold pointers into the list that was
 * passed in, so that list must outlive them unchanged. Two small notifiers complete it: one keeps
 * the filter state, the other a stack of actions by owner.
 */
#include "app/devices/devices_view.h"

using namespace Qt::StringLiterals;

namespace orvex {

namespace {

const DeviceStatus* statusOf(const StatusMap& statuses, const QString& id)
{
    const auto it = statuses.constFind(id);
    return it == statuses.constEnd() ? nullptr : &*it;
}

// A device without a status is neither online nor offline, so in the counts online plus offline
// can be less than the total.
bool isOnline(const DeviceStatus* status)
{
    return status && status->status == u"online";
}

bool isOffline(const DeviceStatus* status)
{
    return status && status->status == u"offline";
}

void countDevice(CategoryCounts& counts, const DeviceStatus* status)
{
    ++counts.count;
    if (isOnline(status))
        ++counts.online;
    else if (isOffline(status))
        ++counts.offline;
}

} // namespace

// A query of spaces alone does not count as filtering, and nothing counts while the search is
// closed.
bool isFilteringActive(const DevicesFilterState& state)
{
    return state.searchOpen && (!state.query.trimmed().isEmpty() || state.filter != DevicesFilter::all);
}

bool matchesDevicesFilter(
    const MonitoredDevice& device, const DeviceStatus* status, const DevicesFilterState& state, qint64 nowSecs)
{
    if (!state.searchOpen)
        return true;
    // The query is trimmed and lowercased and the name lowercased too, so " AP1 " finds
    // "Roof-ap1". Matching either the name or the address is enough.
    const QString q = state.query.trimmed().toLower();
    if (!q.isEmpty() && !device.name.toLower().contains(q) && !device.ipAddress.contains(q))
        return false;
    switch (state.filter) {
    case DevicesFilter::all:
        return true;
    case DevicesFilter::down:
        return isOffline(status);
    case DevicesFilter::unstable:
        return status && status->isUnstable();
    case DevicesFilter::muted:
        return device.isMuted(nowSecs);
    }
    return true;
}

bool isLongDown(const DeviceStatus* status, qint64 nowSecs)
{
    // Down for 604800 seconds, seven days, or more. A start time of 0 or less never qualifies;
    // without that test it would look like a very long outage.
    return isOffline(status) && status->since > 0 && nowSecs - status->since > 604799;
}

DevicesPages devicesPages(const DevicesList& list, const StatusMap& statuses, const QString& selectedTowerId,
    const DevicesFilterState& filter, qint64 nowSecs)
{
    DevicesPages pages;
    const bool allTowers = selectedTowerId == u"all";
    const auto matches
        = [&](const MonitoredDevice& d) { return matchesDevicesFilter(d, statusOf(statuses, d.id), filter, nowSecs); };
    for (const MonitoredDevice& d : list.sectors) {
        if (!allTowers && d.towerId != selectedTowerId)
            continue;
        // One look-up a device: this runs on every poll.
        const DeviceStatus* status = statusOf(statuses, d.id);
        if (!matchesDevicesFilter(d, status, filter, nowSecs))
            continue;
        const bool isSwitch = d.category == u"switch";
        (isSwitch ? pages.switches : pages.broadcast).append(&d);
        // Counted after the tower and filter checks, so the counts cover just the devices on the
        // page.
        countDevice(isSwitch ? pages.switchCounts : pages.broadcastCounts, status);
    }
    for (const DeviceLink& link : list.links) {
        // A link belongs to the towers of both its ends, so it can appear under either one.
        if (!allTowers && link.master.towerId != selectedTowerId
            && !(link.slave && link.slave->towerId == selectedTowerId))
            continue;
        // One matching end is enough to keep the whole link.
        if (!matches(link.master) && !(link.slave && matches(*link.slave)))
            continue;
        pages.links.append(&link);
        ++pages.linkCounts.count;
        const DeviceStatus* master = statusOf(statuses, link.master.id);
        const DeviceStatus* slave = link.slave ? statusOf(statuses, link.slave->id) : nullptr;
        // A link is online only when each end it has is online, and offline as soon as one end is.
        // Master online and slave offline counts as offline; master online and slave without a
        // status counts as neither.
        if (isOnline(master) && (!link.slave || isOnline(slave)))
            ++pages.linkCounts.online;
        if (isOffline(master) || isOffline(slave))
            ++pages.linkCounts.offline;
    }
    return pages;
}

// Both halves keep the order of the input.
LongDownSplit splitLongDown(const QList<const MonitoredDevice*>& devices, const StatusMap& statuses, qint64 nowSecs)
{
    LongDownSplit split;
    for (const MonitoredDevice* d : devices)
        (isLongDown(statusOf(statuses, d->id), nowSecs) ? split.longDown : split.normal).append(d);
    return split;
}

// Opening and closing both reset the query and the filter, so each search starts blank.
void DevicesFilterNotifier::toggleSearch()
{
    set({!m_state.searchOpen, QString(), DevicesFilter::all});
}

void DevicesFilterNotifier::setQuery(const QString& query)
{
    DevicesFilterState next = m_state;
    next.query = query;
    set(next);
}

void DevicesFilterNotifier::setFilter(DevicesFilter filter)
{
    DevicesFilterState next = m_state;
    next.filter = filter;
    set(next);
}

void DevicesFilterNotifier::set(DevicesFilterState next)
{
    // An equal state sends no signal, so typing the same query again causes no redraw.
    if (next == m_state)
        return;
    m_state = std::move(next);
    emit changed();
}

// An owner holds one entry at most. Setting again moves it to the end, which makes it the one that
// run() calls.
void ManageTowersAction::set(const QObject* owner, std::function<void()> run)
{
    m_held.removeIf([owner](const auto& held) { return held.first == owner; });
    m_held.append({owner, std::move(run)});
    emit changed();
}

// Removing the last entry hands run() back to the owner before it. An owner that holds nothing
// causes no signal.
void ManageTowersAction::clear(const QObject* owner)
{
    if (m_held.removeIf([owner](const auto& held) { return held.first == owner; }) > 0)
        emit changed();
}

void ManageTowersAction::run() const
{
    // Only the latest entry counts: if its function is empty nothing runs, and earlier entries are
    // not tried.
    if (!m_held.isEmpty() && m_held.last().second)
        m_held.last().second();
}

} // namespace orvex
