/*
 * Runs the live traffic card: it decides which interface is watched, polls it on a timer and
 * publishes the results through signals. Inputs, the manager's choices, visibility and the
 * foreground state all lead to startSampling or stopSampling, and tick starts at most one request.
 * Replies arrive later in coroutines, so each compares the epoch and interface it began with
 * against the current ones before touching the chart. A change of router or interface therefore
 * stops sampling, raises the epoch and empties the chart before it asks for anything new. Choices
 * are written through the host both locally and as UI preferences.
 */
#include "app/traffic/live_traffic_model.h"

#include "app/base/app_foreground.h"
#include "app/base/clock.h"
#include "app/base/detach.h"
#include "app/traffic/traffic_api.h"

#include <QPointer>

using namespace Qt::StringLiterals;

namespace orvex {

namespace {

bool listsInterface(const QList<RouterInterface>& interfaces, const QString& name)
{
    return std::any_of(
        interfaces.cbegin(), interfaces.cend(), [&](const RouterInterface& i) { return i.name == name; });
}

} // namespace

// Maps each name to its position in the output, so a repeated name overwrites its earlier entry.
// Sorting has to wait until the loop is done, since it would make those positions wrong. For a
// stopped "a", a running "b" and then a running "a", the result is "a", "b", both running.
QList<RouterInterface> sortedRouterInterfaces(const QList<RouterInterface>& interfaces)
{
    QList<RouterInterface> out;
    QHash<QString, qsizetype> at;
    for (const RouterInterface& i : interfaces) {
        if (i.name.isEmpty())
            continue;
        if (const auto found = at.constFind(i.name); found != at.cend()) {
            out[*found] = i;
            continue;
        }
        at.insert(i.name, out.size());
        out.append(i);
    }
    std::stable_sort(out.begin(), out.end(), [](const RouterInterface& a, const RouterInterface& b) {
        if (a.running != b.running)
            return a.running;
        return a.name < b.name;
    });
    return out;
}

QList<RouterInterface> filterInterfaces(const QList<RouterInterface>& interfaces, const QString& query)
{
    const QString q = query.trimmed().toLower();
    QList<RouterInterface> out;
    if (q.isEmpty())
        return out;
    for (const RouterInterface& i : interfaces)
        if (i.name.toLower().contains(q))
            out.append(i);
    return out;
}

// The main interface and the feeders are matched by exact name, letter case included.
QList<RouterInterface> feederCandidates(
    const QList<RouterInterface>& interfaces, const QString& main, const QList<TrafficFeeder>& feeders)
{
    QSet<QString> excluded{main};
    for (const TrafficFeeder& f : feeders)
        excluded.insert(f.name);
    QList<RouterInterface> out;
    for (const RouterInterface& i : sortedRouterInterfaces(interfaces))
        if (!excluded.contains(i.name))
            out.append(i);
    return out;
}

QString feederLabelOrName(const QString& typed, const QString& name)
{
    const QString trimmed = typed.trimmed();
    return trimmed.isEmpty() ? name : trimmed;
}

LiveTrafficModel::LiveTrafficModel(std::shared_ptr<LiveTrafficHost> host, QObject* parent)
    : QObject(parent), m_host(std::move(host))
{
    setTimerInterval(m_timer, kEvery);
    connect(&m_timer, &QTimer::timeout, this, &LiveTrafficModel::tick);
    connect(&AppForeground::instance(), &AppForeground::valueChanged, this, &LiveTrafficModel::followForeground);
}

LiveTrafficModel::~LiveTrafficModel()
{
    m_timer.stop();
}

// An interface whose speed has not been recorded yields an empty optional, the same as one whose
// reply lacked the figure.
std::optional<double> LiveTrafficModel::linkSpeed() const
{
    return m_linkSpeed.value(m_interface);
}

// The new inputs are stored first because the loading and sampling helpers read m_inputs rather
// than the argument. A change in the interface list alone restarts nothing.
void LiveTrafficModel::setInputs(const Inputs& next)
{
    const Inputs previous = m_inputs;
    m_inputs = next;
    if (next.routerId != previous.routerId) {
        stopSampling();
        ++m_epoch;
        m_series.reset();
        m_pinned = false;
        // The default is only a starting point: loadInterface below may replace it with the stored
        // choice, so it has to be set first.
        m_interface = next.defaultInterface;
        m_feeders.clear();
        m_feederRx.clear();
        m_feederTx.clear();
        publishFeederRates();
        loadInterface();
        loadFeeders();
        // Asked for only after loadInterface, so that the request names the interface finally
        // chosen and carries its epoch.
        detach(loadHistory());
        startSampling();
        emit seriesChanged();
        emit interfaceChanged();
        emit restartAnimation();
        return;
    }
    // Both tests matter: a pinned interface is the manager's own, and one that differs from the
    // old default did not come from it.
    if (next.defaultInterface != previous.defaultInterface && !m_pinned && m_interface == previous.defaultInterface) {
        stopSampling();
        ++m_epoch;
        m_interface = next.defaultInterface;
        resetChart();
        detach(loadHistory());
        startSampling();
        emit interfaceChanged();
        emit restartAnimation();
    }
}

void LiveTrafficModel::setShown(bool shown)
{
    if (shown == m_shown)
        return;
    m_shown = shown;
    if (shown)
        startSampling();
    else
        stopSampling();
}

void LiveTrafficModel::followForeground()
{
    if (AppForeground::instance().value())
        startSampling();
    else
        stopSampling();
}

// Needs a router, an interface, a visible card and the foreground all at once. Callers can
// therefore ask to start on any single change and leave the rest to this check.
bool LiveTrafficModel::shouldSample() const
{
    return !m_inputs.routerId.isEmpty() && !m_interface.isEmpty() && m_shown && AppForeground::instance().value();
}

// Samples at once instead of waiting out the first interval, then starts the timer anew. Calling
// it while already sampling is harmless to the request count, as tick skips while one is in
// flight.
void LiveTrafficModel::startSampling()
{
    if (!shouldSample())
        return;
    m_timer.stop();
    tick();
    m_timer.start();
}

// Only the timer stops. A request already sent runs on, and its reply is still applied if router,
// interface and epoch have not changed.
void LiveTrafficModel::stopSampling()
{
    m_timer.stop();
}

void LiveTrafficModel::tick()
{
    // One sample at a time: a slow backend skips ticks rather than piling requests up.
    if (m_inFlight || !shouldSample())
        return;
    detach(sample());
}

QCoro::Task<> LiveTrafficModel::sample()
{
    const std::shared_ptr<BackendClient> client = m_host->client();
    // Leaves before the stamp is taken and the in-flight mark is set, so a later tick can try
    // again in full.
    if (!client)
        co_return;
    // The request's identity is copied before the wait, because the members may have moved on by
    // the time the reply is compared with them.
    const QString router = m_inputs.routerId;
    const QString iface = m_interface;
    const int epoch = m_epoch;
    // The stamp counts the asking, not the answer: after a failed request the link speed is not
    // asked for again until the minute has passed.
    const bool withRate = m_stamps.take(iface, nowMs());
    QStringList extra;
    for (const TrafficFeeder& f : m_feeders)
        extra.append(f.name);
    m_inFlight = true;
    // The model may be destroyed during the wait, so no member may be touched after it until this
    // pointer has been checked.
    QPointer<LiveTrafficModel> self(this);
    auto asking = TrafficApi(client).liveTraffic(extra, iface, router, withRate);
    const ApiResult<LiveTrafficSample> result = co_await asking;
    if (!self)
        co_return;
    // Cleared before the stale check, since the tick there would otherwise see a request in flight
    // and return. It is also cleared for failed replies, or sampling would stall for good.
    m_inFlight = false;
    if (epoch != m_epoch || router != m_inputs.routerId || iface != m_interface) {
        // The chart was emptied for another interface meanwhile: it waits for its own sample.
        if (m_timer.isActive())
            tick();
        co_return;
    }
    // A failure keeps the points and rates already drawn and only sets the mark; the next
    // successful sample clears it in apply.
    if (!result.isSuccess()) {
        m_series.sampleFailed = true;
        emit seriesChanged();
        co_return;
    }
    const LiveTrafficSample& s = result.value();
    // A feeder missing from the reply keeps its previous rates, because only the interfaces listed
    // are overwritten.
    if (!m_feeders.isEmpty()) {
        for (const LiveTrafficInterface& i : s.interfaces) {
            if (i.interface.isEmpty())
                continue;
            m_feederRx.insert(i.interface, i.rxMbps);
            m_feederTx.insert(i.interface, i.txMbps);
        }
        publishFeederRates();
    }
    // Without this condition, a sample that did not ask for the rate could overwrite a known speed
    // with an empty one.
    if (withRate)
        m_linkSpeed.insert(iface, s.rateMbps);
    m_series.apply(s.rxMbps, s.txMbps);
    emit seriesChanged();
}

QCoro::Task<> LiveTrafficModel::loadHistory()
{
    const std::shared_ptr<BackendClient> client = m_host->client();
    if (!client || m_inputs.routerId.isEmpty() || m_interface.isEmpty())
        co_return;
    const QString iface = m_interface;
    const int epoch = m_epoch;
    QPointer<LiveTrafficModel> self(this);
    auto asking = TrafficApi(client).trafficHistory(iface, m_inputs.routerId);
    const ApiResult<TrafficHistory> result = co_await asking;
    // A failed or empty history leaves the chart as it is, so points from samples that came in
    // first are not wiped by nothing. A history with points replaces them.
    if (!self || epoch != m_epoch || iface != m_interface || !result.isSuccess() || result.value().series.isEmpty())
        co_return;
    m_series.seed(result.value());
    emit seriesChanged();
}

void LiveTrafficModel::resetChart()
{
    m_series.reset();
    emit seriesChanged();
}

// Applies the stored choice without writing it back. When it is already the interface shown, it is
// only pinned, which keeps a later default from replacing it. An empty interface list cannot rule
// the choice out, so it is accepted then.
void LiveTrafficModel::loadInterface()
{
    if (m_inputs.routerId.isEmpty())
        return;
    const QString stored = m_host->storedText(liveTrafficIfaceKey(m_inputs.routerId));
    if (stored.isEmpty())
        return;
    if (stored == m_interface) {
        m_pinned = true;
        return;
    }
    // A stored interface the router no longer lists is ignored.
    if (!m_inputs.interfaces.isEmpty() && !listsInterface(m_inputs.interfaces, stored))
        return;
    stopSampling();
    ++m_epoch;
    m_interface = stored;
    m_pinned = true;
    resetChart();
    startSampling();
    emit interfaceChanged();
}

void LiveTrafficModel::loadFeeders()
{
    if (m_inputs.routerId.isEmpty())
        return;
    const QList<TrafficFeeder> stored = parseFeeders(m_host->storedText(liveTrafficFeedersKey(m_inputs.routerId)));
    if (!stored.isEmpty())
        m_feeders = stored;
    publishFeederRates();
}

void LiveTrafficModel::reloadStored()
{
    loadInterface();
    loadFeeders();
}

void LiveTrafficModel::saveInterface(const QString& name)
{
    if (m_inputs.routerId.isEmpty())
        return;
    m_host->storeText(liveTrafficIfaceKey(m_inputs.routerId), name);
    m_host->saveUiPref(trafficIfaceUiPref(m_inputs.routerId), name.isEmpty() ? std::nullopt : std::optional(name));
}

// No feeders are stored as empty text rather than as an empty JSON array, so the local key is
// removed and the preference is reported as removed too.
void LiveTrafficModel::saveFeeders()
{
    if (m_inputs.routerId.isEmpty())
        return;
    const QString text = m_feeders.isEmpty() ? QString() : feedersToJson(m_feeders);
    m_host->storeText(liveTrafficFeedersKey(m_inputs.routerId), text);
    m_host->saveUiPref(trafficFeedersUiPref(m_inputs.routerId), text.isEmpty() ? std::nullopt : std::optional(text));
}

// Rebuilds the whole list in feeder order; a feeder without recorded rates gets 0 from the hash
// default.
void LiveTrafficModel::publishFeederRates()
{
    QList<TrafficFeederRate> rates;
    for (const TrafficFeeder& f : m_feeders)
        rates.append(TrafficFeederRate{f, m_feederRx.value(f.name), m_feederTx.value(f.name)});
    m_published = std::move(rates);
    emit feederRatesChanged();
}

// The epoch is raised before the history and the first sample are requested, so both carry the new
// one while replies to earlier requests are dropped.
void LiveTrafficModel::chooseInterface(const QString& name)
{
    if (name == m_interface)
        return;
    stopSampling();
    ++m_epoch;
    m_interface = name;
    m_pinned = true;
    resetChart();
    saveInterface(name);
    detach(loadHistory());
    startSampling();
    emit interfaceChanged();
    emit restartAnimation();
}

// Sends no request itself: the new names go out with the next sample, and until then the feeders
// show the rates already known, or 0.
void LiveTrafficModel::setFeeders(const QList<TrafficFeeder>& feeders)
{
    m_feeders = feeders;
    saveFeeders();
    publishFeederRates();
}

void LiveTrafficModel::toggleFeederMetric(const QString& name)
{
    setFeeders(withMetricToggled(m_feeders, name));
}

// The rates are dropped before setFeeders publishes, so the same interface added again later does
// not start from its old figures.
void LiveTrafficModel::removeFeeder(const QString& name)
{
    QList<TrafficFeeder> rest;
    for (const TrafficFeeder& f : m_feeders)
        if (f.name != name)
            rest.append(f);
    m_feederRx.remove(name);
    m_feederTx.remove(name);
    setFeeders(rest);
}

} // namespace orvex
