// What the areas whose state the session still holds read and change of it: the router list, the
// signed-in user's profile, the subscribers' dashboard and views and the located set. Their
// operations run in the areas' own notifiers over these hosts.

#include "app/session/app_controller.h"

#include "app/account/account_operations.h"
#include "app/base/texts.h"
#include "app/data/whatsapp_templates_feed.h"
#include "app/maps/located_subscribers.h"
#include "app/routers/router_list_feed.h"
#include "app/session/earthlink_store_host.h"
#include "app/session/local_store.h"
#include "app/session/session_areas.h"
#include "app/subscribers/expiry_reminders.h"
#include "app/subscribers/subscribers_notifier.h"

namespace orvex {

class AppController::AreaHosts final : public RouterListHost,
                                       public AccountHost,
                                       public SubscribersHost,
                                       public LocatedHost
{
public:
    explicit AreaHosts(AppController& c)
        : m_c(c),
          m_routerList{c.m_state.token, c.m_state.routerId, c.m_state.language, c.m_state.busy},
          m_account{c.m_state.token, c.m_state.user, c.m_state.language, c.m_state.themeMode, c.m_state.busy},
          m_subscribers{c.m_state.token, c.m_state.routerId, c.m_state.user, c.m_state.language,
              c.m_state.subscriberViews, c.m_state.subscriberViewsLoading, c.m_state.subscriberViewsLoadedAt,
              c.m_state.subscriberListView, c.m_state.resellerDashboard, c.m_state.appSettings.notifySubscriberExpiry},
          m_located{c.m_state.token, c.m_state.routerId, c.m_state.activeRouterId, c.m_state.located}
    { }

    bool sessionAlive() const override { return m_c.m_alive; }

    const RouterListReading& routerListReading() const override { return m_routerList; }
    void setBusy(bool busy) override
    {
        m_c.update([busy](AppState& s) { s.busy = busy; });
    }
    void setRouters(const QList<RouterEntry>& routers) override
    {
        m_c.update([&](AppState& s) {
            s.routers = routers;
            s.routersError.clear();
        });
    }
    void setRoutersError(const QString& message) override
    {
        m_c.update([&](AppState& s) { s.routersError = message; });
    }
    void clearCurrentRouter() override { m_c.clearCurrentRouter(); }
    void hapticPulse() override { m_c.hapticPulse(); }

    const AccountReading& accountReading() const override { return m_account; }
    void setAccountBusy(bool busy, std::optional<QString> error) override
    {
        m_c.update([&](AppState& s) {
            if (error)
                s.error = *error;
            s.busy = busy;
        });
    }
    void setAccountError(const QString& message) override
    {
        m_c.update([&](AppState& s) { s.error = message; });
    }
    void takeProfile(const SessionUser& user) override
    {
        m_c.update([&](AppState& s) { s.user = user; });
        m_c.m_store->saveUser(user);
    }
    void takeSavedProfile(const SessionUser& user, const QString& language, const QString& themeMode) override
    {
        m_c.m_store->saveLanguage(language);
        m_c.m_store->saveThemeMode(themeMode);
        m_c.update([&](AppState& s) {
            s.themeMode = themeMode;
            s.language = language;
            s.user = user;
            s.busy = false;
        });
        m_c.m_store->saveUser(user);
    }
    void endDeletedAccount() override
    {
        const AppState& now = m_c.m_state;
        const SessionUser user = *now.user;
        const QString language = user.lang.isEmpty() ? now.language : user.lang;
        const QString theme = normalizeThemeMode(user.themeMode.isEmpty() ? now.themeMode : user.themeMode);
        m_c.m_store->removeSavedAccount(user.id);
        m_c.m_store->clearSession(m_c.m_registry.signOutKeys());
        m_c.m_store->saveLanguage(language);
        m_c.m_store->saveThemeMode(theme);
        m_c.m_sessionToken.clear();
        m_c.useSession(QString());
        cancelAllExpiryReminders();
        AppState fresh = m_c.freshState(language, theme);
        fresh.appSettings = AppSettings();
        fresh.online = true;
        m_c.setFreshState(std::move(fresh));
    }

    const SubscribersReading& subscribersReading() const override { return m_subscribers; }
    void changeSubscribers(const std::function<void(SubscribersFields&)>& change) override
    {
        m_c.update([&](AppState& s) {
            SubscribersFields fields{s.subscriberViews, s.subscriberViewsLoading, s.subscriberViewsLoadedAt,
                s.subscriberListView, s.resellerDashboard, s.dashboardLoading, s.dashboardRefreshing, s.dashboardError};
            change(fields);
        });
    }
    QCoro::Task<> mergeCacheInBackground(QString key, QString entry, CacheMembers members) override
    {
        return m_c.m_store->mergeCacheEntryInBackground(std::move(key), std::move(entry), std::move(members));
    }
    QCoro::Task<> expireSession(ApiError error) override { return m_c.expireSession(std::move(error)); }

    const LocatedReading& locatedReading() const override { return m_located; }
    void changeLocated(const std::function<void(std::optional<LocatedSet>&)>& change) override
    {
        m_c.update([&](AppState& s) { change(s.located); });
    }

private:
    AppController& m_c;
    RouterListReading m_routerList;
    AccountReading m_account;
    SubscribersReading m_subscribers;
    LocatedReading m_located;
};

SessionHosts AppController::startAreaHosts()
{
    m_areaHosts = std::make_shared<AreaHosts>(*this);
    return SessionHosts{m_areaHosts.get(), m_areaHosts.get(), m_areaHosts.get(), earthlinkStoreHost(m_store),
        earthlinkStoreHost(m_store), m_areaHosts.get(), &outboxEngine(), m_store.get()};
}

void AppController::findAreaParts()
{
    m_subscribers = m_registry.part<SubscribersNotifier>();
    m_located = m_registry.part<LocatedSubscribers>();
    m_templates = m_registry.part<WhatsAppTemplatesFeed>();
}

} // namespace orvex
