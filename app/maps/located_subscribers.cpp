/*
 * Keeps the set of located subscribers for the router in view and mirrors it in the preferences.
 * Control enters through the session hooks: opening shows the cached set, resuming starts a
 * refresh from the backend, and the session's end calls forget. New sets pass through take, which
 * emits changed. Local edits can arrive while refresh is suspended, so m_loadRouter marks the
 * router being loaded and m_generation tells whether an edit came in before the reply.
 */
#include "app/maps/located_subscribers.h"

#include "app/base/clock.h"
#include "app/base/detach.h"
#include "app/base/json_read.h"
#include "app/maps/locations_api.h"
#include "app/net/session_context.h"
#include "app/net/session_registry.h"
#include "app/store/cache_maps.h"
#include "app/store/prefs_store.h"

#include <QPointer>
#include <QStringList>

namespace orvex {

std::optional<QSet<QString>> readLocatedCache(const PrefsStore& prefs, const QString& routerId)
{
    if (routerId.isEmpty())
        return std::nullopt;
    const auto map = storedCacheMap(prefs.bytes(QString(storekeys::locatedCache)));
    const JsonValue* entry = cacheEntryOf(map, routerId);
    // An empty array passes and gives an empty set, meaning nobody is located; that differs from
    // none, which means nothing is known.
    if (!entry || !entry->is_array())
        return std::nullopt;
    QSet<QString> out;
    for (const JsonValue& e : entry->get_array())
        out.insert(textOf(&e));
    return out;
}

void saveLocatedCache(PrefsStore& prefs, const QString& routerId, const QSet<QString>& usernames)
{
    if (routerId.isEmpty())
        return;
    // A QSet has no stable order; sorting makes equal sets produce the same stored list.
    QStringList sorted(usernames.cbegin(), usernames.cend());
    sorted.sort();
    JsonArray list;
    for (const QString& u : sorted)
        list.emplace_back(jsonString(u));
    const JsonValue value(std::move(list));
    // Read-modify-write: a concurrent save of another router's entry is never lost.
    prefs.updateBytes(QString(storekeys::locatedCache), [&](const std::optional<QByteArray>& stored) {
        return PrefsStore::Change::setBytes(withCacheEntry(stored, routerId, value, false));
    });
}

LocatedSubscribers::LocatedSubscribers(SessionContext& session, std::shared_ptr<PrefsStore> prefs, QObject* parent)
    : QObject(parent), m_session(session), m_prefs(std::move(prefs))
{ }

void LocatedSubscribers::take(std::optional<LocatedSet> located)
{
    if (!m_session.alive())
        return;
    m_located = std::move(located);
    emit changed();
}

void LocatedSubscribers::forget()
{
    take(std::nullopt);
}

void LocatedSubscribers::loadFromCache()
{
    const QString routerId = m_session.router().id;
    // A held set may already be synced, so the older cached one must not replace it.
    if (routerId.isEmpty() || (m_located && m_located->routerId == routerId) || !m_prefs)
        return;
    const auto names = readLocatedCache(*m_prefs, routerId);
    if (!names)
        return;
    take(LocatedSet{routerId, *names, false});
}

QCoro::Task<> LocatedSubscribers::refresh(bool force)
{
    const QString token = m_session.token();
    const QString routerId = m_session.router().id;
    // This holds for forced calls too: a second request for a router already being loaded is not
    // started.
    if (token.isEmpty() || routerId.isEmpty() || m_loadRouter == routerId)
        co_return;
    const bool syncedHere = m_located && m_located->routerId == routerId && m_located->synced;
    // After an unsynced or failed load, a resume at 45 s is skipped and one at 60 s asks again; a
    // synced set holds for 600 s.
    const qint64 gap = syncedHere ? 10 * 60 * 1000 : 60 * 1000;
    const qint64 started = nowMs();
    if (!force && m_lastRouter == routerId && started - m_lastLoad < gap)
        co_return;
    m_loadRouter = routerId;
    // The time is noted before the request, so a failed load also counts towards the gap.
    m_lastRouter = routerId;
    m_lastLoad = started;
    const int generation = m_generation;

    QPointer<LocatedSubscribers> guard(this);
    const LocationsApi locationsApi(m_session.client());
    auto listLocationsCall = locationsApi.listLocations(routerId);
    const auto result = co_await listLocationsCall;
    // The notifier may be destroyed during the wait, so this check comes before any member is
    // touched.
    if (!guard)
        co_return;
    // Cleared before the early returns, or this router could not load again. A load started
    // meanwhile for another router keeps its mark.
    if (m_loadRouter == routerId)
        m_loadRouter.clear();
    if (!m_session.alive() || m_session.token() != token || m_session.router().id != routerId || !result.isSuccess())
        co_return;
    // The reply may predate an edit made during the wait. The mark was cleared above, so the
    // nested call is not turned away.
    if (m_generation != generation) {
        auto again = refresh(true);
        co_await again;
        co_return;
    }
    QSet<QString> names;
    for (const QString& name : result.value())
        names.insert(name.trimmed());
    // The same names need no cache write; a cached set merely becomes synced, which lengthens the
    // gap.
    if (m_located && m_located->routerId == routerId && m_located->usernames == names) {
        if (!m_located->synced)
            take(LocatedSet{routerId, std::move(names), true});
        co_return;
    }
    take(LocatedSet{routerId, names, true});
    if (m_prefs)
        saveLocatedCache(*m_prefs, routerId, names);
}

void LocatedSubscribers::onSubscriberLocatedChanged(const QString& routerId, const QString& username, bool located)
{
    // Raised even when the held set stays as it is, so that a load under way asks again.
    ++m_generation;
    if (m_located && m_located->routerId == routerId) {
        QSet<QString> names = m_located->usernames;
        const QString name = username.trimmed();
        const bool changed = located ? !names.contains(name) : names.contains(name);
        if (!changed)
            return;
        if (located)
            names.insert(name);
        else
            names.remove(name);
        // The edit keeps the flag: changing one name in a cached set does not make it synced.
        const bool synced = m_located->synced;
        take(LocatedSet{routerId, names, synced});
        if (m_prefs)
            saveLocatedCache(*m_prefs, routerId, names);
        return;
    }
    // Without a held set for the shown router there is nothing to edit, so the whole list is
    // loaded.
    if (routerId == m_session.router().id)
        detach(refresh(true));
}

LocatedSubscribers& locatedOf(const SessionRegistry& registry)
{
    return *registry.part<LocatedSubscribers>();
}

void registerMapsSession(SessionRegistry& registry, SessionContext& session, std::shared_ptr<PrefsStore> prefs)
{
    registry.addSignOutKeys({QString(storekeys::locatedCache)});
    auto located = std::make_shared<LocatedSubscribers>(session, std::move(prefs));
    // The hooks hold a plain pointer; the registry owns the notifier through keep below.
    LocatedSubscribers* notifier = located.get();
    registry.addSessionEnd([notifier] { notifier->forget(); });
    SessionHooks hooks;
    hooks.opened = [notifier] { notifier->loadFromCache(); };
    hooks.resumed = [notifier] { detach(notifier->refresh(false)); };
    registry.addHooks(std::move(hooks));
    registry.keep(std::move(located));
}

} // namespace orvex
