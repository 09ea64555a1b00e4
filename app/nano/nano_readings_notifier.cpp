/*
 * Supplies the lists with radio readings while limiting the requests. watch() and the tick put
 * stale keys into one queue, pump() starts a few reads at a time, and a reply goes into the key's
 * holder, which tells only those who listen to that key. setFocus() loads a cached snapshot of one
 * router, and mergeSnapshot() spreads it over readings, saved addresses and setups. m_fetchTimes
 * ties it together: it decides whether a key is stale, whichever way its reading arrived. The
 * queue rests during scrolling, in the background and while a snapshot loads.
 */
#include "app/nano/nano_readings_notifier.h"

#include "app/base/app_foreground.h"
#include "app/base/clock.h"
#include "app/base/detach.h"

#include <QCoro/QCoroTask>

#include <algorithm>
#include <tuple>

using namespace Qt::StringLiterals;

namespace orvex {

namespace {

// Chained through the seed, so the order of the texts matters; reportTargets sorts its pairs for
// that reason.
size_t hashText(size_t seed, const QString& text)
{
    return qHashMulti(seed, text);
}

} // namespace

// An equal reading emits nothing, so a repeated read with the same values causes no repaint.
void NanoReadingHolder::setReading(std::optional<NanoReading> reading)
{
    if (reading == m_reading)
        return;
    m_reading = std::move(reading);
    emit changed();
}

NanoReadingsNotifier::NanoReadingsNotifier(ClientSource client, QObject* parent)
    : QObject(parent), m_client(std::move(client))
{
    m_resumeTimer.setSingleShot(true);
    setTimerInterval(m_resumeTimer, kScrollHold);
    connect(&m_resumeTimer, &QTimer::timeout, this, [this] {
        m_paused = false;
        pump();
    });
    setTimerInterval(m_tickTimer, kTickEvery);
    connect(&m_tickTimer, &QTimer::timeout, this, &NanoReadingsNotifier::tick);
    connect(&AppForeground::instance(), &AppForeground::valueChanged, this, &NanoReadingsNotifier::onForegroundChanged);
}

NanoReadingsNotifier::~NanoReadingsNotifier()
{
    dispose();
}

// Reads in flight are not cancelled; the flag keeps new ones from starting, and a read still
// waiting for its turn gives up before it sends anything.
void NanoReadingsNotifier::dispose()
{
    m_disposed = true;
    m_resumeTimer.stop();
    m_tickTimer.stop();
}

// A key without a time is stale. An age of exactly kStaleMs still counts as fresh, and pump()
// draws the same border.
bool NanoReadingsNotifier::isStale(const QString& key) const
{
    const auto it = m_fetchTimes.constFind(key);
    return it == m_fetchTimes.cend() || nowMs() - *it > kStaleMs;
}

// Watchers are counted per key, so two tiles with the same target share one read and the key stays
// watched until both have left.
void NanoReadingsNotifier::watch(const NanoTarget& target)
{
    const QString key = target.key();
    m_watched.insert(key, target);
    ++m_watchers[key];
    if (isStale(key))
        enqueue(key);
    // The tick waits while the program is in the background; the return starts it again.
    if (!m_tickTimer.isActive() && !m_disposed && AppForeground::instance().value())
        m_tickTimer.start();
}

void NanoReadingsNotifier::unwatch(const NanoTarget& target)
{
    const QString key = target.key();
    const auto count = m_watchers.constFind(key);
    if (count != m_watchers.cend() && *count >= 2) {
        m_watchers[key] = *count - 1;
        return;
    }
    // A key that is still queued is left there; pump() drops it when it finds it no longer
    // watched.
    m_watchers.remove(key);
    m_watched.remove(key);
    if (m_watched.isEmpty())
        m_tickTimer.stop();
}

// Creates the holder on first use, owned by the notifier. reset() and refreshKey() empty a holder
// and do not delete it, so a tile may keep the pointer as long as the notifier lives.
NanoReadingHolder* NanoReadingsNotifier::readingHolder(const QString& key)
{
    NanoReadingHolder*& holder = m_holders[key];
    if (!holder)
        holder = new NanoReadingHolder(this);
    return holder;
}

std::optional<NanoReading> NanoReadingsNotifier::readingFor(const QString& key) const
{
    const NanoReadingHolder* holder = m_holders.value(key);
    return holder ? holder->reading() : std::nullopt;
}

void NanoReadingsNotifier::storeReading(const QString& key, const NanoReading& reading)
{
    readingHolder(key)->setReading(reading);
    // Stamped with the present time, so the queue leaves the key alone for kStaleMs after a check
    // made elsewhere, such as in the panel.
    m_fetchTimes.insert(key, nowMs());
}

QString NanoReadingsNotifier::savedIpFor(const QString& scope, const QString& routerId, const QString& username) const
{
    return m_savedIps.value(nanoSubscriberKey(scope, routerId, username));
}

std::optional<NanoConfig> NanoReadingsNotifier::configFor(
    const QString& scope, const QString& routerId, const QString& username) const
{
    const auto it = m_configs.constFind(nanoSubscriberKey(scope, routerId, username));
    if (it == m_configs.cend())
        return std::nullopt;
    return *it;
}

void NanoReadingsNotifier::enqueue(const QString& key)
{
    // m_queued mirrors the queue for quick lookup; both must change together, or a key would be
    // queued twice or not at all.
    if (!m_queued.contains(key)) {
        m_queued.insert(key);
        m_queue.push_back(key);
    }
    pump();
}

void NanoReadingsNotifier::pump()
{
    // The queue is kept while any of these holds; whatever ends the hold has to lead to another
    // pump() for it to move on.
    if (m_disposed || m_paused || m_focusLoads > 0 || !AppForeground::instance().value())
        return;
    const qint64 now = nowMs();
    while (m_inFlight.size() < kMaxInFlight && !m_queue.empty()) {
        const QString key = m_queue.front();
        m_queue.pop_front();
        m_queued.remove(key);
        const auto target = m_watched.constFind(key);
        // A key already being read is dropped from the queue, since its reply will serve the same
        // holder.
        if (target == m_watched.cend() || m_inFlight.contains(key))
            continue;
        // Tested again because a snapshot or a panel check may have refreshed the key since it was
        // queued.
        const auto fetched = m_fetchTimes.constFind(key);
        if (fetched != m_fetchTimes.cend() && now - *fetched <= kStaleMs)
            continue;
        startFetch(key, *target);
    }
}

void NanoReadingsNotifier::startFetch(const QString& key, const NanoTarget& target)
{
    // Entered before the request is sent, so that the loop in pump() counts it against
    // kMaxInFlight at once.
    m_inFlight.insert(key);
    const std::shared_ptr<BackendClient> client = m_client ? m_client() : nullptr;
    if (!client) {
        // Makes the key look kStaleMs - kRetryMs old, so it turns stale again after kRetryMs. It
        // also counts as fresh for now, which keeps pump() from retrying it straight away.
        m_fetchTimes.insert(key, nowMs() - kStaleMs + kRetryMs);
        m_inFlight.remove(key);
        return;
    }
    // The request itself is built on the next turn of the event loop, so a scroll step that
    // starts reads pays only for the bookkeeping.
    auto fetch = [](QPointer<NanoReadingsNotifier> self, QString key, NanoTarget target,
                     std::shared_ptr<BackendClient> client) -> QCoro::Task<> {
        auto nextTurn = delay(std::chrono::milliseconds(0), self);
        const bool turned = co_await nextTurn;
        if (!turned)
            co_return;
        if (!self || self->m_disposed) {
            if (self)
                self->m_inFlight.remove(key);
            co_return;
        }
        auto reading = NanoApi(client).reading(target.ip, target.routerId, target.username);
        const ApiResult<NanoReading> result = co_await reading;
        if (!self)
            co_return;
        if (result.isSuccess()) {
            self->readingHolder(key)->setReading(result.value());
            // The backend may answer with an older reading, whose age in seconds is taken off: 45
            // seconds old at 1,000,000 ms gives 955,000, so it turns stale 45 seconds sooner.
            self->m_fetchTimes.insert(key, nowMs() - result.value().age * 1000);
        } else {
            // The tile keeps what it shows; the key turns stale again in a minute.
            self->m_fetchTimes.insert(key, nowMs() - kStaleMs + kRetryMs);
        }
        // The slot must be free before pump() runs, or the next queued key would not get it.
        self->m_inFlight.remove(key);
        self->pump();
    };
    // The lambda captures nothing and takes all as parameters: captures would die with `fetch`
    // when this method returns, while parameters are kept in the coroutine's frame.
    auto running = fetch(QPointer<NanoReadingsNotifier>(this), key, target, client);
    detach(std::move(running));
}

void NanoReadingsNotifier::tick()
{
    if (m_disposed || !AppForeground::instance().value())
        return;
    // Comes before the queueing: if the snapshot is due for a reload, pump() waits for it and then
    // skips the keys it has made fresh.
    if (!m_focusScope.isEmpty())
        setFocus(m_focusRouter, m_focusScope);
    const QList<QString> keys = m_watched.keys();
    for (const QString& key : keys) {
        if (!isStale(key) || m_queued.contains(key))
            continue;
        m_queued.insert(key);
        m_queue.push_back(key);
    }
    pump();
}

void NanoReadingsNotifier::onForegroundChanged(bool foreground)
{
    if (!foreground) {
        m_tickTimer.stop();
        return;
    }
    // Only the tick is started; keys held in the queue move with the next pump().
    if (!m_disposed && !m_watched.isEmpty() && !m_tickTimer.isActive())
        m_tickTimer.start();
}

void NanoReadingsNotifier::setFocus(const QString& routerId, const QString& scope)
{
    if (m_disposed)
        return;
    // The same focus is loaded again only after kFocusReloadMs and not while a load is running;
    // another router or scope loads at once.
    if (scope == m_focusScope && routerId == m_focusRouter
        && (m_focusLoads > 0 || nowMs() - m_focusLoadedAt < kFocusReloadMs))
        return;
    m_focusScope = scope;
    m_focusRouter = routerId;
    loadCached();
}

void NanoReadingsNotifier::loadCached()
{
    const QString scope = m_focusScope;
    const QString routerId = m_focusRouter;
    const std::shared_ptr<BackendClient> client = m_client ? m_client() : nullptr;
    if (!client) {
        // Counts as a load, so that without a client the next attempt also waits for
        // kFocusReloadMs.
        m_focusLoadedAt = nowMs();
        return;
    }
    // A counter and not a flag, because a change of focus can start a second load before the first
    // has ended; pump() waits for both.
    ++m_focusLoads;
    auto snapshot = NanoApi(client).cached(routerId);
    auto load = [](QPointer<NanoReadingsNotifier> self, QString scope, QString routerId,
                    QCoro::Task<ApiResult<NanoSavedLogins>> snapshot) -> QCoro::Task<> {
        const ApiResult<NanoSavedLogins> result = co_await snapshot;
        if (!self)
            co_return;
        // A reply for a focus that has moved on is dropped.
        if (result.isSuccess() && scope == self->m_focusScope && routerId == self->m_focusRouter)
            self->mergeSnapshot(scope, routerId, result.value());
        // Set after a failure too, which spaces out the retries. The counter falls only after the
        // merge, so that pump() already sees the new fetch times.
        self->m_focusLoadedAt = nowMs();
        --self->m_focusLoads;
        self->pump();
    };
    auto running = load(QPointer<NanoReadingsNotifier>(this), scope, routerId, std::move(snapshot));
    detach(std::move(running));
}

void NanoReadingsNotifier::mergeSnapshot(const QString& scope, const QString& routerId, const NanoSavedLogins& n)
{
    const qint64 now = nowMs();
    const auto store = [&](const QString& key, const NanoReading& r) {
        const qint64 takenAt = now - r.age * 1000;
        // A snapshot must not overwrite something newer: at 1,000,000 ms an entry aged 30 seconds
        // was taken at 970,000 and loses to a live read of 980,000. A key without a time counts as
        // 0 and takes the entry.
        if (takenAt >= m_fetchTimes.value(key, 0)) {
            readingHolder(key)->setReading(r);
            m_fetchTimes.insert(key, takenAt);
        }
    };
    // Watchers look readings up by NanoTarget::key(), so these prefixes must spell the keys the
    // same way.
    const QString ipPrefix = scope + u"|ip|"_s;
    const QString subPrefix = scope + u"|sub|"_s + routerId + u"|"_s;
    for (auto it = n.byIp.cbegin(); it != n.byIp.cend(); ++it)
        store(ipPrefix + it.key(), it.value());
    for (auto it = n.saved.cbegin(); it != n.saved.cend(); ++it) {
        m_savedIps.insert(nanoSubscriberKey(scope, routerId, it.key()), it.value());
        // One radio's reading is stored under its address and again under the subscriber, because
        // a target may name either.
        if (const auto r = n.byIp.constFind(it.value()); r != n.byIp.cend())
            store(subPrefix + it.key(), *r);
    }

    size_t cfgHash = 0;
    for (auto it = n.cfg.cbegin(); it != n.cfg.cend(); ++it) {
        const NanoConfig& c = it.value();
        cfgHash = hashText(cfgHash,
            it.key() + u'|' + c.placement + u'|' + c.nanoIp + u'|' + c.brand + u'|' + (c.ownLogin ? u"1"_s : u"0"_s));
    }
    size_t detHash = 0;
    for (auto it = n.det.cbegin(); it != n.det.cend(); ++it)
        detHash = hashText(detHash, it.key() + u'|' + it.value().brand);
    // Covers what bears on how targets are chosen and shown, not the readings, which their holders
    // announce. Scope and router are included, so a change of focus raises the version even when
    // the contents are alike.
    const size_t fingerprint
        = qHashMulti(0, cfgHash, detHash, scope + u'|' + routerId, n.logins.mikrotik.set, n.logins.tplink.set);

    const QString subscriberPrefix = scope + u'|' + routerId + u'|';
    // Only this router's setups are removed before the new ones go in: setups deleted on the
    // backend vanish, and those of other routers stay. The prefix must match the form of
    // nanoSubscriberKey, by which configFor looks them up.
    for (auto it = m_configs.begin(); it != m_configs.end();)
        it = it.key().startsWith(subscriberPrefix) ? m_configs.erase(it) : std::next(it);
    for (auto it = n.cfg.cbegin(); it != n.cfg.cend(); ++it) {
        const QString key = subscriberPrefix + it.key();
        m_configs.insert(key, it.value());
        // Runs after the saved addresses were taken in, so for a radio reached through the router
        // the address in its setup wins.
        if (it.value().onRouter() && !it.value().nanoIp.isEmpty()) {
            m_savedIps.insert(key, it.value().nanoIp);
            if (const auto r = n.byIp.constFind(it.value().nanoIp); r != n.byIp.cend())
                store(subPrefix + it.key(), *r);
        }
    }
    const QString detectionPrefix = scope + u'|';
    // Detections are keyed by scope without the router, so each snapshot replaces those of the
    // whole scope.
    for (auto it = m_detections.begin(); it != m_detections.end();)
        it = it.key().startsWith(detectionPrefix) ? m_detections.erase(it) : std::next(it);
    for (auto it = n.det.cbegin(); it != n.det.cend(); ++it)
        m_detections.insert(detectionPrefix + it.key(), it.value());
    m_logins = n.logins;
    // Compared last, when setups, detections and logins are all in place, so that a listener to
    // versionChanged reads the new state.
    if (fingerprint != m_fingerprint) {
        m_fingerprint = fingerprint;
        bumpVersion();
    }
}

void NanoReadingsNotifier::bumpVersion()
{
    ++m_version;
    emit versionChanged(m_version);
}

// Forgets times, saved addresses and readings, but keeps setups and logins until the next snapshot
// replaces them, so targets can still be chosen meanwhile.
void NanoReadingsNotifier::reset()
{
    m_fetchTimes.clear();
    m_savedIps.clear();
    // Makes the snapshot count as old, so that setFocus below loads it again unless a load is
    // already running.
    m_focusLoadedAt = 0;
    for (NanoReadingHolder* holder : std::as_const(m_holders))
        holder->setReading(std::nullopt);
    if (!m_focusScope.isEmpty())
        setFocus(m_focusRouter, m_focusScope);
    for (auto it = m_watched.cbegin(); it != m_watched.cend(); ++it) {
        if (m_queued.contains(it.key()))
            continue;
        m_queued.insert(it.key());
        m_queue.push_back(it.key());
    }
    pump();
}

void NanoReadingsNotifier::applySubscriberConfig(const QString& scope, const QString& routerId, const QString& username,
    const std::optional<NanoConfig>& config, const QString& address)
{
    const QString key = nanoSubscriberKey(scope, routerId, username);
    if (!config) {
        m_configs.remove(key);
    } else {
        m_configs.insert(key, *config);
        if (config->onRouter())
            m_savedIps.insert(key, config->nanoIp);
    }
    // Both keys are refreshed, because the new setup can move the subscriber from being read by
    // address to being read by name, or back.
    refreshKey(NanoTarget{scope, QString(), routerId, username}.key());
    if (!address.isEmpty())
        refreshKey(NanoTarget{scope, address, routerId, username}.key());
    bumpVersion();
}

void NanoReadingsNotifier::refreshKey(const QString& key)
{
    // The time must go before the key is queued, since pump() would skip a key that still counts
    // as fresh.
    m_fetchTimes.remove(key);
    if (NanoReadingHolder* holder = m_holders.value(key))
        holder->setReading(std::nullopt);
    if (m_watched.contains(key))
        enqueue(key);
}

// Each call starts the wait anew, so reads resume kScrollHold after the last scroll step; those in
// flight go on.
void NanoReadingsNotifier::holdWhileScrolling()
{
    if (m_disposed)
        return;
    m_paused = true;
    m_resumeTimer.start();
}

void NanoReadingsNotifier::reportTargets(const QList<NanoAddressOf>& pairs)
{
    if (pairs.isEmpty() || m_disposed)
        return;
    // The same targets in another order (a list read again) are the same report: sorted and without
    // repeats, they hash alike and post alike.
    QList<NanoAddressOf> sorted = pairs;
    std::sort(sorted.begin(), sorted.end(), [](const NanoAddressOf& a, const NanoAddressOf& b) {
        return std::tie(a.username, a.ip) < std::tie(b.username, b.ip);
    });
    // unique() removes only neighbours, hence the sort first: (b,2), (a,1), (b,2) becomes (a,1),
    // (b,2).
    sorted.erase(std::unique(sorted.begin(), sorted.end()), sorted.end());
    size_t hash = 0;
    for (const NanoAddressOf& pair : std::as_const(sorted))
        hash = hashText(hash, pair.username + u'|' + pair.ip);
    if (hash == m_targetsHash)
        return;
    const qint64 now = nowMs();
    // The hash is not stored on this way out, so a changed list that comes too early is still seen
    // as new by a later call.
    if (now - m_targetsPostedAt < kTargetsReportMs)
        return;
    const std::shared_ptr<BackendClient> client = m_client ? m_client() : nullptr;
    if (!client)
        return;
    m_targetsHash = hash;
    m_targetsPostedAt = now;
    detach(NanoApi(client).reportTargets(sorted));
}

// Decides how a subscriber's radio is to be read, or that it cannot be. His own setup comes first
// and settles the matter: one not on the router and without a session address gives nothing,
// whatever the common login says. Without a setup, some login must exist; then router dialing
// selects the subscriber key, and otherwise the session address is needed.
std::optional<NanoTarget> nanoTargetFor(const QString& sessionAddress, const NanoReadingsNotifier& notifier,
    const QString& routerId, const QString& scope, const std::optional<NanoSettings>& settings, const QString& username)
{
    const NanoTarget bySubscriber{scope, QString(), routerId, username};
    const NanoTarget byAddress{scope, sessionAddress, routerId, username};
    if (const auto config = notifier.configFor(scope, routerId, username)) {
        if (config->onRouter())
            return bySubscriber;
        if (!sessionAddress.isEmpty())
            return byAddress;
        return std::nullopt;
    }
    const bool commonLogin = settings && !settings->username.isEmpty();
    if (!commonLogin && !notifier.logins().tplink.set && !notifier.logins().mikrotik.set)
        return std::nullopt;
    if (settings && settings->dialsOnRouter())
        return bySubscriber;
    if (!sessionAddress.isEmpty())
        return byAddress;
    return std::nullopt;
}

// Uses what is already held and starts no read. A radio that is not online now still counts when
// lastOk is set in its reading.
bool nanoHasSignal(const NanoReadingsNotifier& notifier, const std::optional<NanoTarget>& target)
{
    if (!target)
        return false;
    const auto reading = notifier.readingFor(target->key());
    return reading && (reading->isOnline() || reading->lastOk);
}

} // namespace orvex
