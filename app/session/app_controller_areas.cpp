// What the areas whose state the session still holds read and change of it: the router list and
// the signed-in user's profile. Their operations run in the areas' own notifiers over these hosts.

#include "app/session/app_controller.h"

#include "app/base/texts.h"
#include "app/net/account_host.h"
#include "app/net/account_leaving.h"
#include "app/net/router_list_host.h"
#include "app/session/local_store.h"
#include "app/session/session_areas.h"
#include "app/store/stored_texts.h"

namespace orvex {

namespace {

// Lets an area read and write stored texts through the StoredTexts interface. It shares ownership
// of the store, which therefore lives at least as long as this object.
class LocalStoreTexts final : public StoredTexts
{
public:
    explicit LocalStoreTexts(std::shared_ptr<LocalStore> store) : m_store(std::move(store)) { }

    std::optional<QString> storedText(const QString& key) const override { return m_store->text(key); }
    void storeText(const QString& key, const QString& value) override { m_store->setText(key, value); }
    void removeText(const QString& key) override { m_store->remove(key); }

private:
    std::shared_ptr<LocalStore> m_store;
};

} // namespace

// One object serves both host interfaces, and its changes to the state go through the controller's
// update. It holds a plain reference to the controller, so it must not be used after the
// controller is destroyed.
class AppController::AreaHosts final : public RouterListHost, public AccountHost
{
public:
    explicit AreaHosts(AppController& c)
        : m_c(c),
          m_routerList{c.m_state.token, c.m_state.routerId, c.m_state.language, c.m_state.busy},
          m_account{c.m_state.token, c.m_state.user, c.m_state.language, c.m_state.themeMode, c.m_state.busy}
    { }

    bool sessionAlive() const override { return m_c.m_alive; }

    const RouterListReading& routerListReading() const override { return m_routerList; }
    void setBusy(bool busy) override
    {
        m_c.update([busy](AppState& s) { s.busy = busy; });
    }
    void setRouters(const QList<RouterEntry>& routers) override
    {
        // A new list also clears the last load error, in the same update.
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
            // Without a value the earlier error stays; an empty string clears it.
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
    // Language and theme are taken from the arguments, not from the profile. Busy ends in the same
    // update that brings the new values.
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
    // Needs a signed-in user, since the optional is dereferenced unchecked. The user is copied
    // because the state is replaced below. An empty language or theme in the profile falls back to
    // the current state. Both are saved after clearSession, so they are in the store whatever it
    // removes. No leaving requests are sent here, unlike in tearDownSession.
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
        runAccountLeaving(m_c.m_registry);
        AppState fresh = m_c.freshState(language, theme);
        fresh.appSettings = AppSettings();
        fresh.online = true;
        m_c.setFreshState(std::move(fresh));
    }

private:
    AppController& m_c;
    RouterListReading m_routerList;
    AccountReading m_account;
};

// The hosts are handed out as raw pointers and owned by m_areaHosts. A second call replaces that
// object, so pointers from an earlier call must no longer be used.
SessionHosts AppController::startAreaHosts()
{
    m_areaHosts = std::make_shared<AreaHosts>(*this);
    return SessionHosts{m_areaHosts.get(),
        [guard = QPointer<AppController>(this)] { return guard && guard->m_state.appSettings.notifySubscriberExpiry; },
        m_store ? std::make_shared<LocalStoreTexts>(m_store) : nullptr, m_areaHosts.get(), &outboxEngine(),
        m_store.get()};
}

} // namespace orvex
