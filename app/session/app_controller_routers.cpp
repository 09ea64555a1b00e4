// The router choice: the own system's router with the areas' caches of it, and the router whose
// debts are shown.

#include "app/session/app_controller.h"

#include "app/base/clock.h"
#include "app/base/texts.h"
#include "app/session/app_controller_p.h"
#include "app/session/local_store.h"

#include <QLoggingCategory>

using namespace Qt::StringLiterals;

namespace orvex {

// Moves the controller from one router to another and tells the registered areas about it. One
// path changes the router whose data is shown, which may differ from the own one. The other saves
// a new own router, shows its cached values first and then lets the registered caches load. A
// collector's router list ends in that same selection, followed by a hook call.
Q_DECLARE_LOGGING_CATEGORY(lcController)

QCoro::Task<> AppController::setActiveRouterId(QString id)
{
    if (id == m_state.activeRouterId)
        co_return;
    // An empty id means back to the own router. With an own id of "7", an id of "" gives the hooks
    // "7" and true, while "9" gives them "9" and false.
    const QString shown = id.isEmpty() ? m_state.routerId : id;
    update([&](AppState& s) { s.activeRouterId = id; });
    auto waiting = startEachThenWait(m_registry.hooks(), &SessionHooks::shownRouterChanged,
        [&](const SessionHooks& hooks) { return hooks.shownRouterChanged(shown, id.isEmpty()); });
    co_await waiting;
}

QCoro::Task<> AppController::selectRouter(RouterEntry router)
{
    m_store->saveRouter(router.id, router.name);
    detach(updateSavedAccountRouter(router));
    const RouterCacheValues caches = readRouterCachesNow(router.id);
    const QString cachedName = routerNameIn(caches);
    update([&](AppState& s) {
        s.routerId = router.id;
        // A name found in the caches wins; the caller's name is used when they hold none.
        s.routerName = cachedName.isEmpty() ? router.name : cachedName;
    });
    showRouterCaches(caches);
    auto waiting = startEachThenWait(m_registry.routerCaches(), &RouterCache::load,
        [&](const RouterCache& cache) { return cache.load(caches.value(cache.name)); });
    co_await waiting;
}

QCoro::Task<> AppController::updateSavedAccountRouter(RouterEntry router)
{
    if (!m_state.user || m_state.user->id.isEmpty())
        co_return;
    // Each entry is taken by value because it is changed before being written back.
    for (SavedAccount account : m_store->readSavedAccounts()) {
        if (account.userId != m_state.user->id)
            continue;
        account.routerId = router.id;
        account.routerName = router.name;
        m_store->upsertSavedAccount(account);
        co_return;
    }
}

QCoro::Task<> AppController::applyCollectorRouters(QList<RouterEntry> routers, QString preferredRouterId)
{
    if (routers.isEmpty()) {
        update([](AppState& s) { s.routers.clear(); });
        co_return;
    }
    const QString wanted = preferredRouterId.isEmpty() ? m_state.routerId : preferredRouterId;
    // The first router stands in when the wanted id is not in the list, so a non-empty list always
    // leads to a selection.
    RouterEntry chosen = routers.first();
    for (const RouterEntry& r : routers)
        if (r.id == wanted)
            chosen = r;
    update([&](AppState& s) {
        if (s.currentTab == AppTab::devices && (!s.user || !hasPermission(*s.user, u"view_devices"_s)))
            s.currentTab = AppTab::debts;
        s.routers = routers;
    });
    QPointer<AppController> guard(this);
    auto selectRouterCall = selectRouter(chosen);
    co_await selectRouterCall;
    // The controller may be gone after the wait, so the guard is tested before any member is read.
    if (!guard || !m_alive)
        co_return;
    for (const SessionHooks& hooks : m_registry.hooks())
        if (hooks.collectorRouterChosen)
            hooks.collectorRouterChosen();
}

void AppController::clearCurrentRouter()
{
    m_store->saveRouter(QString(), QString());
    update([](AppState& s) {
        s.routerId.clear();
        s.routerName.clear();
    });
    for (const SessionHooks& hooks : m_registry.hooks())
        if (hooks.routerCleared)
            hooks.routerCleared();
}

} // namespace orvex
