/*
 * Keeps the device list and a map of statuses current through coroutines that call the backend
 * client in use and announce results with changed(). loadList replaces the list, the map and the
 * cursor, then starts loadFreshStatuses, which merges its reading and starts pollStatuses; after
 * that the tickers carry on. Light readings pass through mergeStatus, while detailed replies
 * overwrite their map entry outright. After awaiting a reply, a coroutine checks that the state
 * still exists before it touches a member, and drops data from a client that is no longer the
 * current one.
 */
#include "app/devices/devices_screen_state.h"

#include "app/base/app_foreground.h"
#include "app/base/detach.h"
#include "app/devices/device_models.h"
#include "app/devices/devices_api.h"

#include <QDateTime>
#include <QPointer>

using namespace Qt::StringLiterals;

namespace orvex {

DevicesScreenState::DevicesScreenState(ClientSource clients, Clock& clock, QObject* parent)
    : QObject(parent), m_clients(std::move(clients)), m_clock(clock)
{
    // The state's own clock sets the pace, so that a test can hold the tickers and move the time.
    const auto interval = [this](QTimer& timer, std::chrono::milliseconds logical) {
        // QTimer takes its milliseconds as an int here, so a longer duration is capped at INT_MAX
        // instead of overflowing in the cast.
        timer.setInterval(int(std::min<qint64>(m_clock.realDuration(logical).count(), INT_MAX)));
    };
    interval(m_pollTicker, kPollTick);
    interval(m_detailTicker, kDetailTick);
    interval(m_scrollResume, kScrollHold);
    m_scrollResume.setSingleShot(true);
    connect(&m_pollTicker, &QTimer::timeout, this, [this] { pollTick(); });
    connect(&m_detailTicker, &QTimer::timeout, this, [this] { detailTick(); });
    connect(&m_scrollResume, &QTimer::timeout, this, [this] {
        // The flag must fall before resumePolling, because startTimers asks pollingMayRun, which
        // refuses while it is set.
        m_scrollPaused = false;
        resumePolling();
    });
    connect(&AppForeground::instance(), &AppForeground::valueChanged, this,
        [this](bool foreground) { onForegroundChanged(foreground); });
}

// The timers and the foreground connection are members: they stop with the state, and a reply
// that comes later finds no state to touch.
DevicesScreenState::~DevicesScreenState() = default;

// The pointer leads into m_statuses, so use it at once: the next insert or clear can leave it
// dangling. An unknown id gives null.
const DeviceStatus* DevicesScreenState::statusOf(const QString& id) const
{
    const auto it = m_statuses.constFind(id);
    return it == m_statuses.constEnd() ? nullptr : &*it;
}

void DevicesScreenState::selectTower(const QString& id)
{
    if (id == m_selectedTower)
        return;
    m_selectedTower = id;
    emit changed();
}

void DevicesScreenState::toggleLongDown()
{
    m_longDownExpanded = !m_longDownExpanded;
    emit changed();
}

qint64 DevicesScreenState::nowSecs() const
{
    // An instant needs no time zone: the system clock's local time looked the zone up on every call.
    if (dynamic_cast<const SystemClock*>(&m_clock))
        return QDateTime::currentSecsSinceEpoch();
    return m_clock.now().toSecsSinceEpoch();
}

bool DevicesScreenState::pollingMayRun() const
{
    return m_active && AppForeground::instance().value() && !m_scrollPaused;
}

// The scroll timer is left running on purpose: it is what ends a scroll pause.
void DevicesScreenState::stopTimers()
{
    m_pollTicker.stop();
    m_detailTicker.stop();
}

// Brings both tickers in line with pollingMayRun. A ticker that already runs begins a new
// interval, and when polling may not run both end up stopped.
void DevicesScreenState::startTimers()
{
    m_pollTicker.stop();
    if (pollingMayRun()) {
        m_pollTicker.start();
        m_detailTicker.start();
        return;
    }
    m_detailTicker.stop();
}

void DevicesScreenState::resumePolling()
{
    startTimers();
    // Polls at once, so that fresh statuses need not wait for the first tick a second later.
    detach(pollStatuses());
}

void DevicesScreenState::setActive(bool active)
{
    // Setting the same value again must not restart the tickers or add a poll.
    if (active == m_active)
        return;
    m_active = active;
    if (!active)
        stopTimers();
    else
        resumePolling();
}

void DevicesScreenState::onForegroundChanged(bool foreground)
{
    if (!foreground)
        stopTimers();
    else
        resumePolling();
}

// Each call starts the 400 ms hold anew, and only the first one of a pause stops the tickers. With
// calls at 0, 100 and 300 ms, polling resumes at 700 ms.
void DevicesScreenState::noteScroll()
{
    m_scrollResume.stop();
    if (!m_scrollPaused) {
        m_scrollPaused = true;
        stopTimers();
    }
    m_scrollResume.start();
}

// A null client is never current, even when the source gives null as well.
bool DevicesScreenState::isCurrentClient(const std::shared_ptr<BackendClient>& client) const
{
    return client && m_clients() == client;
}

QCoro::Task<> DevicesScreenState::loadList()
{
    const std::shared_ptr<BackendClient> client = m_clients();
    if (!client)
        co_return;
    const quint64 generation = ++m_listGeneration;
    m_loading = true;
    m_error.clear();
    emit changed();
    QPointer<DevicesScreenState> self(this);
    auto loading = DevicesApi(client).listDevices();
    const ApiResult<DevicesList> result = co_await loading;
    // A newer load runs (a delete's reload): this older reply could bring back what it removed.
    if (!self || generation != m_listGeneration || !isCurrentClient(client))
        co_return;
    // Only the latest load gets here, so an older reply cannot end the loading display while a
    // newer load still runs.
    m_loading = false;
    if (result.isFailure()) {
        // The list and statuses of an earlier load stay in place beside the error.
        m_error = result.error().message;
        emit changed();
        co_return;
    }
    m_list = result.value();
    // The map is emptied rather than merged, so statuses of devices that left the list go away
    // with them.
    m_statuses.clear();
    for (const auto& [id, status] : m_list->statuses)
        m_statuses.insert(id, status);
    m_since = m_list->nextSince;
    // A selected tower that is missing from the new list would leave the pages empty, so the
    // selection falls back to all towers.
    if (m_selectedTower != u"all") {
        const bool known = std::any_of(
            m_list->towers.cbegin(), m_list->towers.cend(), [this](const Tower& t) { return t.id == m_selectedTower; });
        if (!known)
            m_selectedTower = u"all"_s;
    }
    emit changed();
    prefetchIcons();
    startTimers();
    detach(loadFreshStatuses(false));
}

// Icon candidates depend on the device's status as well as the device, which is why this runs
// again after a fresh read. SVG icons are left out, a path shared by several devices is sent once,
// and no signal goes out when nothing is left.
void DevicesScreenState::prefetchIcons()
{
    if (!m_list)
        return;
    QStringList rasters;
    for (const MonitoredDevice& device : m_list->allDevices()) {
        const ResolvedDeviceIcon icon = deviceIconResolver().resolve(deviceIconCandidates(device, statusOf(device.id)));
        if (icon.path && !icon.isSvg && !rasters.contains(*icon.path))
            rasters.append(*icon.path);
    }
    if (!rasters.isEmpty())
        emit picturesWanted(rasters);
}

QCoro::Task<> DevicesScreenState::loadFreshStatuses(bool force)
{
    const std::shared_ptr<BackendClient> client = m_clients();
    if (!client)
        co_return;
    QPointer<DevicesScreenState> self(this);
    auto reading = DevicesApi(client).freshStatuses(force);
    const ApiResult<StatusEntries> result = co_await reading;
    // A failure is dropped without a message: the statuses already shown stay, and no fast window
    // opens.
    if (!self || result.isFailure() || !isCurrentClient(client))
        co_return;
    for (const auto& [id, status] : result.value())
        mergeStatus(id, status);
    emit changed();
    prefetchIcons();
    // The window is counted from the reply, not from the request, so a slow read does not use it
    // up. A reply at 12:00:00 gives fast polls until 12:00:20.
    m_fastPollUntil = m_clock.now().addMSecs(kFastWindow.count());
    detach(pollStatuses());
}

// The forced read follows even when the list load failed. The state may be destroyed during the
// first await, hence the check before the second.
QCoro::Task<> DevicesScreenState::refresh()
{
    QPointer<DevicesScreenState> self(this);
    auto listing = loadList();
    co_await listing;
    if (!self)
        co_return;
    auto reading = loadFreshStatuses(true);
    co_await reading;
}

QCoro::Task<> DevicesScreenState::pollStatuses()
{
    // One poll at a time: a tick that comes while a reply is pending is skipped, so two polls
    // cannot read from the same cursor at once.
    if (m_polling)
        co_return;
    const std::shared_ptr<BackendClient> client = m_clients();
    if (!client)
        co_return;
    m_polling = true;
    // Taken at the start, so pollTick measures from start to start and a slow reply does not
    // stretch the pace.
    m_lastPollAt = m_clock.now();
    QPointer<DevicesScreenState> self(this);
    auto polling = DevicesApi(client).cachedStatuses(m_since);
    const ApiResult<StatusDelta> result = co_await polling;
    if (!self)
        co_return;
    // Cleared before the failure check; otherwise one failed poll would block the later ones.
    m_polling = false;
    if (result.isFailure() || !isCurrentClient(client))
        co_return;
    // A reply without a positive cursor keeps the old one, and so does a failure: the next poll
    // then asks again from the same point.
    if (result.value().nextSince > 0)
        m_since = result.value().nextSince;
    // No changes means no redraw.
    if (result.value().statuses.isEmpty())
        co_return;
    for (const auto& [id, status] : result.value().statuses)
        mergeStatus(id, status);
    emit changed();
}

// The old entry is read through an iterator into the same map, so the insert has to come last: it
// may invalidate the iterator.
void DevicesScreenState::mergeStatus(const QString& id, DeviceStatus incoming)
{
    const auto old = m_statuses.constFind(id);
    if (old == m_statuses.constEnd()) {
        m_statuses.insert(id, std::move(incoming));
        return;
    }
    if (incoming.model.isEmpty() && !old->model.isEmpty()) {
        incoming.model = old->model;
        incoming.modelLong = old->modelLong;
    }
    // For these devices the detailed values win even when the light reading carries its own. They
    // change only with a detailed reply, so an open panel does not jump between two sources.
    if (m_expanded.contains(id) || m_watchers.contains(id)) {
        incoming.tx = old->tx;
        incoming.rx = old->rx;
        incoming.clientsList = old->clientsList;
        incoming.ports = old->ports;
    } else if (incoming.clientsList.isEmpty() && !old->clientsList.isEmpty()) {
        // For a closed device only an empty client list is filled from the old entry; its rates
        // and ports come from the new reading.
        incoming.clientsList = old->clientsList;
    }
    m_statuses.insert(id, std::move(incoming));
}

QCoro::Task<> DevicesScreenState::fetchDetails(QString id)
{
    // Watching a device and detailTick can both ask for the same id; the second request is skipped
    // while the first is pending.
    if (m_detailsInFlight.contains(id))
        co_return;
    const std::shared_ptr<BackendClient> client = m_clients();
    if (!client)
        co_return;
    m_detailsInFlight.insert(id);
    QPointer<DevicesScreenState> self(this);
    auto fetching = DevicesApi(client).deviceDetails(id);
    const ApiResult<DeviceStatus> result = co_await fetching;
    if (!self)
        co_return;
    // Removed before the failure check, so that a failed fetch can be tried again on the next
    // tick.
    m_detailsInFlight.remove(id);
    if (result.isFailure() || !isCurrentClient(client))
        co_return;
    // Written directly, not through mergeStatus, which would put the old rates, clients and ports
    // back over the new ones.
    m_statuses.insert(id, result.value());
    emit changed();
    // The callback may close its view, which unwatches: call a copy.
    if (const auto it = m_watchers.constFind(id); it != m_watchers.constEnd()) {
        const StatusCallback callback = it->callback;
        callback(result.value());
    }
}

quint64 DevicesScreenState::watchDevice(const QString& id, StatusCallback callback)
{
    // Numbers start at 1 and are not reused, so a stale one cannot match a later watch of the same
    // device.
    const quint64 registration = ++m_nextRegistration;
    m_watchers.insert(id, {registration, std::move(callback)});
    detach(fetchDetails(id));
    return registration;
}

void DevicesScreenState::unwatchDevice(const QString& id, quint64 registration)
{
    // An older view that closes late must not take away the newer view's callback.
    if (const auto it = m_watchers.constFind(id); it != m_watchers.constEnd() && it->registration == registration)
        m_watchers.erase(it);
}

QCoro::Task<> DevicesScreenState::toggleLiveTraffic(MonitoredDevice device)
{
    const QString id = device.id;
    // remove() returns true only when the id was in the set, so this one call both tests for an
    // open panel and closes it.
    if (m_expanded.remove(id)) {
        emit changed();
        co_return;
    }
    const std::shared_ptr<BackendClient> client = m_clients();
    if (!client)
        co_return;
    m_expanded.insert(id);
    m_expandLoading.insert(id);
    emit changed();
    QPointer<DevicesScreenState> self(this);
    auto fetching = DevicesApi(client).deviceDetails(id);
    const ApiResult<DeviceStatus> result = co_await fetching;
    if (!self)
        co_return;
    // The loading mark goes on failure too. The panel stays open then, and detailTick keeps asking
    // for its details.
    m_expandLoading.remove(id);
    emit changed();
    if (result.isFailure() || !isCurrentClient(client))
        co_return;
    m_statuses.insert(id, result.value());
    emit changed();
}

QCoro::Task<> DevicesScreenState::setMute(MonitoredDevice device, qint64 minutes)
{
    const std::shared_ptr<BackendClient> client = m_clients();
    if (!client)
        co_return;
    QPointer<DevicesScreenState> self(this);
    auto muting = DevicesApi(client).muteDevice(device.id, minutes);
    const ApiResult<qint64> result = co_await muting;
    if (!self || !isCurrentClient(client))
        co_return;
    if (result.isFailure()) {
        emit muteFinished(false, minutes, result.error().message);
        co_return;
    }
    // Sent before the reload, so the outcome does not wait for the list.
    emit muteFinished(true, minutes, {});
    auto reloading = loadList();
    co_await reloading;
}

// Anything but "switch" becomes "sector". Editing a sector while "switch" is requested still gives
// "sector".
QString DevicesScreenState::categoryFor(const std::optional<MonitoredDevice>& editing, const QString& requested)
{
    if (editing)
        return editing->category == u"switch" ? u"switch"_s : u"sector"_s;
    return requested == u"switch" ? u"switch"_s : u"sector"_s;
}

// Awaits the command and turns its result into true or false. The busy flag falls before the
// client check, so a switch of account cannot leave it set; such a switch gives false without
// actionFailed.
QCoro::Task<bool> DevicesScreenState::runAction(QCoro::Task<CommandResult> command, bool busy)
{
    const std::shared_ptr<BackendClient> client = m_clients();
    QPointer<DevicesScreenState> self(this);
    if (busy) {
        m_actionBusy = true;
        emit changed();
    }
    const CommandResult result = co_await command;
    if (!self)
        co_return false;
    if (busy) {
        m_actionBusy = false;
        emit changed();
    }
    if (!isCurrentClient(client))
        co_return false;
    if (result.isFailure()) {
        emit actionFailed(result.error().message);
        co_return false;
    }
    co_return true;
}

QCoro::Task<bool> DevicesScreenState::saveDeviceDraft(
    std::optional<MonitoredDevice> editing, QString category, DeviceDraft draft)
{
    const std::shared_ptr<BackendClient> client = m_clients();
    if (!client)
        co_return false;
    auto saving = runAction(DevicesApi(client).saveDevice(editing.has_value(), editing ? editing->id : QString(),
                                categoryFor(editing, category), draft),
        true);
    co_return co_await saving;
}

QCoro::Task<bool> DevicesScreenState::saveLinkDraft(std::optional<DeviceLink> editing, LinkDraft draft)
{
    const std::shared_ptr<BackendClient> client = m_clients();
    if (!client)
        co_return false;
    // Stays empty for a new link and for an edited link that has no slave.
    const std::optional<QString> slaveId
        = editing && editing->slave ? std::optional<QString>(editing->slave->id) : std::nullopt;
    auto saving = runAction(
        DevicesApi(client).saveLinkPair(editing.has_value(), editing ? editing->master.id : QString(), slaveId, draft),
        true);
    co_return co_await saving;
}

QCoro::Task<bool> DevicesScreenState::deleteDevice(MonitoredDevice device)
{
    const std::shared_ptr<BackendClient> client = m_clients();
    if (!client)
        co_return false;
    auto deleting = runAction(DevicesApi(client).deleteDevice(device.id), true);
    co_return co_await deleting;
}

QCoro::Task<bool> DevicesScreenState::renameTower(Tower tower, QString name)
{
    const std::shared_ptr<BackendClient> client = m_clients();
    if (!client)
        co_return false;
    // Tower changes pass false, so actionBusy stays as it is while they run.
    auto renaming = runAction(DevicesApi(client).renameTower(tower.id, name), false);
    co_return co_await renaming;
}

QCoro::Task<bool> DevicesScreenState::deleteTower(Tower tower)
{
    const std::shared_ptr<BackendClient> client = m_clients();
    if (!client)
        co_return false;
    auto deleting = runAction(DevicesApi(client).deleteTower(tower.id), false);
    co_return co_await deleting;
}

void DevicesScreenState::pollTick()
{
    const QDateTime now = m_clock.now();
    // With ticks a second apart, a poll started at 0 ms is followed by one at 3000 ms outside the
    // window, as 2000 is not above 2999, and by one at 1000 ms inside it.
    const bool inFastWindow = m_fastPollUntil && now < *m_fastPollUntil;
    // Outside the fast window: once 3 s have passed since the last poll started.
    if (inFastWindow || m_lastPollAt.msecsTo(now) > 2999)
        detach(pollStatuses());
}

void DevicesScreenState::detailTick()
{
    // Works on a copy that joins both sets, so a device both expanded and watched is asked for
    // once, and changes to the members cannot disturb the loop.
    QSet<QString> ids = m_expanded;
    for (auto it = m_watchers.constBegin(); it != m_watchers.constEnd(); ++it)
        ids.insert(it.key());
    for (const QString& id : std::as_const(ids))
        detach(fetchDetails(id));
}

} // namespace orvex
