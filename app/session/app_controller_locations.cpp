/*
 * Keeps the set of located subscriber names for the current debts router, first from the local
 * store, then from the server, with synced telling a confirmed set from a cached one. Loads are
 * spaced out per router, and m_locatedGeneration tells a waiting load that a single name changed
 * meanwhile.
 */
#include "app/session/app_controller.h"

#include "app/base/clock.h"
#include "app/base/texts.h"
#include "app/maps/locations_api.h"
#include "app/session/app_controller_p.h"
#include "app/session/local_store.h"
#include <QLoggingCategory>

using namespace Qt::StringLiterals;

namespace orvex {

void AppController::loadLocatedFromCache()
{
    const QString routerId = m_state.debtsRouterId();
    // The cache is read just when no set for this router is held, so it can't replace a synced
    // one.
    if (routerId.isEmpty() || (m_state.located && m_state.located->routerId == routerId))
        return;
    const auto names = m_store->readLocated(routerId);
    if (!names)
        return;
    update([&](AppState& s) { s.located = LocatedSet{routerId, *names, false}; });
}

QCoro::Task<> AppController::refreshLocatedSubscribers(bool force)
{
    const QString token = m_state.token;
    const QString routerId = m_state.debtsRouterId();
    // Even a forced call returns while a load for the same router is running.
    if (token.isEmpty() || routerId.isEmpty() || m_locatedLoadRouter == routerId)
        co_return;
    const bool syncedHere = m_state.located && m_state.located->routerId == routerId && m_state.located->synced;
    // Five minutes after a synced load a call returns below, as 300000 is under 600000. With an
    // unsynced set, as after a failed load, one minute is enough.
    const qint64 gap = syncedHere ? 10 * 60 * 1000 : 60 * 1000;
    const qint64 now = nowMs();
    if (!force && m_lastLocatedRouter == routerId && now - m_lastLocatedLoad < gap)
        co_return;
    m_locatedLoadRouter = routerId;
    m_lastLocatedRouter = routerId;
    m_lastLocatedLoad = now;
    const int generation = m_locatedGeneration;

    QPointer<AppController> guard(this);
    const LocationsApi locationsApi(m_client);
    auto listLocationsCall = locationsApi.listLocations(routerId);
    const auto result = co_await listLocationsCall;
    if (!guard)
        co_return;
    // A load for another router may have taken the marker over, so only our own is cleared.
    if (m_locatedLoadRouter == routerId)
        m_locatedLoadRouter.clear();
    if (!m_alive || m_state.token != token || m_state.debtsRouterId() != routerId || !isOk(result))
        co_return;
    // The reply may be older than the change, so it is dropped and the list asked for again. The
    // marker must be cleared by now, or this call would return at once.
    if (m_locatedGeneration != generation) {
        auto refreshLocatedSubscribersCall = refreshLocatedSubscribers(true);
        co_await refreshLocatedSubscribersCall;
        co_return;
    }
    QSet<QString> names;
    for (const QString& name : valueOf(result))
        names.insert(name.trimmed());
    // The same names need no store write, only the synced flag if it was still off.
    if (m_state.located && m_state.located->routerId == routerId && m_state.located->usernames == names) {
        if (!m_state.located->synced)
            update([](AppState& s) { s.located->synced = true; });
        co_return;
    }
    update([&](AppState& s) { s.located = LocatedSet{routerId, names, true}; });
    m_store->saveLocatedCache(routerId, names);
}

void AppController::onSubscriberLocatedChanged(const QString& routerId, const QString& username, bool located)
{
    // Raised before the checks, so a running load notices the change in every case.
    ++m_locatedGeneration;
    if (m_state.located && m_state.located->routerId == routerId) {
        QSet<QString> names = m_state.located->usernames;
        const QString name = username.trimmed();
        const bool changed = located ? !names.contains(name) : names.contains(name);
        if (!changed)
            return;
        if (located)
            names.insert(name);
        else
            names.remove(name);
        // One changed name does not confirm the rest, so the flag is carried over.
        const bool synced = m_state.located->synced;
        update([&](AppState& s) { s.located = LocatedSet{routerId, names, synced}; });
        m_store->saveLocatedCache(routerId, names);
        return;
    }
    // One name can't stand for a whole list, so it is loaded. If a load is already running this
    // call returns early, and the raised generation makes that load ask again.
    if (routerId == m_state.debtsRouterId())
        detach(refreshLocatedSubscribers(true));
}

} // namespace orvex
