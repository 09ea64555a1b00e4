// The effective router, the debts of it with their cache, the located set and
// the theme.

#include "app/session/app_controller.h"

#include "app/base/clock.h"
#include "app/base/texts.h"
#include "app/data/whatsapp_templates_feed.h"
#include "app/debts/debts_cache.h"
#include "app/debts/debts_notifier.h"
#include "app/routers/routers_api.h"
#include "app/session/app_controller_p.h"
#include "app/session/local_store.h"
#include "app/store/prefs_store.h"
#include "app/subscribers/subscriber_views_cache.h"
#include "app/subscribers/subscribers_cache.h"
#include "app/subscribers/subscribers_notifier.h"

#include <QLoggingCategory>

using namespace Qt::StringLiterals;

namespace orvex {

Q_DECLARE_LOGGING_CATEGORY(lcController)

QCoro::Task<> AppController::setActiveRouterId(QString id)
{
    if (id == m_state.activeRouterId)
        co_return;
    if (id.isEmpty())
        m_debts->setPanelDebtsSync(nullptr);
    const QString shown = id.isEmpty() ? m_state.routerId : id;
    std::optional<DebtsSnapshot> cached;
    if (!shown.isEmpty())
        cached = readDebtsCache(*m_store->prefs(), shown, currentUserId());
    update([&](AppState& s) { s.activeRouterId = id; });
    m_debts->showSnapshot(cached);
    m_debts->setSearchText(QString());
    if (shown.isEmpty())
        co_return;
    detach(m_templates->load());
    auto refreshDebtsCall = m_debts->refreshDebts(!cached.has_value());
    co_await refreshDebtsCall;
}

QCoro::Task<> AppController::selectRouter(RouterEntry router)
{
    m_store->saveRouter(router.id, router.name);
    detach(updateSavedAccountRouter(router));
    const auto debts = readDebtsCache(*m_store->prefs(), router.id, currentUserId());
    const auto dashboard = readResellerCache(*m_store->prefs(), router.id);
    const auto views = readSubscriberViews(*m_store->prefs(), router.id);
    update([&](AppState& s) {
        s.routerId = router.id;
        s.routerName = debts && !debts->router.name.isEmpty() ? debts->router.name : router.name;
        s.resellerDashboard = dashboard;
        s.subscriberViews = views;
        // Loads in flight belong to the previous router; they must not hold back this one's.
        s.subscriberViewsLoading.clear();
    });
    m_debts->showSnapshot(debts);
    detach(m_subscribers->scheduleExpiryReminders(false));
    detach(m_subscribers->refreshResellerDashboard());
    detach(m_subscribers->prefetchSubscriberViews());
    auto refreshDebtsCall2 = m_debts->refreshDebts(!debts.has_value());
    co_await refreshDebtsCall2;
}

QCoro::Task<> AppController::updateSavedAccountRouter(RouterEntry router)
{
    if (!m_state.user || m_state.user->id.isEmpty())
        co_return;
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
    if (guard && m_alive)
        detach(m_templates->load());
}

void AppController::clearCurrentRouter()
{
    m_store->saveRouter(QString(), QString());
    update([](AppState& s) {
        s.routerId.clear();
        s.routerName.clear();
        s.resellerDashboard.reset();
    });
    m_debts->clearList();
}

} // namespace orvex
