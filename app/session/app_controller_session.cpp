// Sign-in, sign-out, session expiry, saved accounts and the user reload.

#include "app/session/app_controller.h"

#include "app/base/clock.h"
#include "app/base/texts.h"
#include "app/net/account_leaving.h"
#include "app/net/backend_client.h"
#include "app/net/session_context.h"
#include "app/session/app_controller_p.h"
#include "app/session/local_store.h"
#include "app/session/session_api.h"

#include <algorithm>

using namespace std::chrono_literals;
using namespace Qt::StringLiterals;

namespace orvex {

// Carries an account through its session, from password or Google sign-in to expiry or sign-out.
// Both sign-ins end in applySignIn, which saves the session, swaps the client and only then fills
// the app state. Expiry and sign-out clear the store and swap in a client without a token before
// they set a fresh state. Several coroutines copy the token before a wait and compare it
// afterwards, so a late answer cannot change a session that has replaced theirs.
void AppController::useSession(const QString& token)
{
    m_client = BackendClient::forToken(token, m_clientContext);
    if (m_session)
        syncSession();
}

void AppController::setSystemName(const QString& name)
{
    m_clientContext->systemName = name;
}

QCoro::Task<> AppController::signIn(QString username, QString password, bool remember)
{
    // Only the name is trimmed. The password goes out as typed, since spaces may belong to it.
    const QString name = username.trimmed();
    if (name.isEmpty() || password.isEmpty()) {
        update([&](AppState& s) { s.error = appText(s.language, "enter_username_password"); });
        co_return;
    }
    update([](AppState& s) {
        s.busy = true;
        s.error.clear();
    });
    // A throwaway client: the session's own pair stays until the sign-in
    // succeeds.
    const SessionApi sessionApi(BackendClient::forToken(QString(), m_clientContext));
    QPointer<AppController> guard(this);
    auto signInCall = sessionApi.signIn(name, password);
    const auto result = co_await signInCall;
    if (!guard || !m_alive)
        co_return;
    if (!isOk(result)) {
        failSignIn(errorOf(result).message);
        co_return;
    }
    // This runs only after the server has accepted the pair, so a mistyped password is not
    // remembered.
    if (remember)
        m_store->saveRememberMe(name, password);
    else
        m_store->clearRememberMe();
    auto applySignInCall = applySignIn(valueOf(result));
    co_await applySignInCall;
}

QCoro::Task<> AppController::signInWithGoogle()
{
    // A second call while a sign-in is under way is dropped, so two token requests do not overlap.
    if (m_state.busy)
        co_return;
    update([](AppState& s) {
        s.busy = true;
        s.error.clear();
    });
    QPointer<AppController> guard(this);
    auto obtaining = obtainGoogleIdToken();
    const GoogleIdTokenResult google = co_await obtaining;
    if (!guard || !m_alive)
        co_return;
    if (const auto* failure = std::get_if<GoogleSignInError>(&google)) {
        const QString code = failure->code;
        failSignIn(m_state.language == u"ar" ? u"تعذّر تسجيل الدخول بحساب Google ("_s + code + u")."_s
                                             : u"Google sign-in failed ("_s + code + u")."_s);
        co_return;
    }
    const std::optional<QString> idToken = std::get<std::optional<QString>>(google);
    // No token and no error is a third outcome: busy ends and no error is shown.
    if (!idToken) {
        update([](AppState& s) { s.busy = false; });
        co_return;
    }
    const SessionApi sessionApi(BackendClient::forToken(QString(), m_clientContext));
    auto signInWithGoogleCall = sessionApi.signInWithGoogle(*idToken, m_state.language);
    const auto result = co_await signInWithGoogleCall;
    if (!guard || !m_alive)
        co_return;
    if (!isOk(result)) {
        failSignIn(errorOf(result).message);
        co_return;
    }
    m_store->clearRememberMe();
    auto applySignInCall2 = applySignIn(valueOf(result));
    co_await applySignInCall2;
}

void AppController::failSignIn(const QString& message)
{
    update([&](AppState& s) {
        s.busy = false;
        s.error = message;
    });
}

QCoro::Task<> AppController::applySignIn(SignInResult result)
{
    // The reference stays valid across the waits below because result is a by-value parameter and
    // lives in the coroutine frame.
    const SessionUser& user = result.user;
    const QString theme = normalizeThemeMode(user.themeMode);
    m_store->saveToken(result.token);
    m_store->saveLanguage(user.lang);
    m_store->saveThemeMode(theme);
    m_store->saveUser(user);
    useSession(result.token);
    // Marks this sign-in as the current one before the state has its token, which comes only after
    // the next wait. A sign-out or another sign-in changes the mark meanwhile, and the check after
    // the wait then stops this one.
    m_sessionToken = result.token;

    QPointer<AppController> guard(this);
    auto rememberAccountCall = rememberAccount(user, result.token);
    co_await rememberAccountCall;
    if (!guard || !m_alive || m_sessionToken != result.token)
        co_return;

    const QString name = user.displayName.isEmpty() ? user.username : user.displayName;
    const QString welcome = appText(user.lang, "welcome_prefix") + QLatin1Char(' ') + name;
    update([&](AppState& s) {
        s.busy = false;
        s.token = result.token;
        s.user = user;
        s.language = user.lang;
        s.themeMode = theme;
        s.routers = result.routers;
        s.welcome = welcome;
    });
    detach(loadUiPrefs());

    // A collector ends in this branch, so the signedIn hooks and the session starts below run for
    // the other roles.
    if (user.isCollector()) {
        auto applyCollectorRoutersCall = applyCollectorRouters(result.routers);
        co_await applyCollectorRoutersCall;
        co_return;
    }
    // A single router is chosen even if another id is current. With several, the first is chosen
    // only when no id is current: three routers and a current id leave the choice alone.
    if (result.routers.size() == 1 || (!result.routers.isEmpty() && m_state.routerId.isEmpty())) {
        auto selectRouterCall = selectRouter(result.routers.first());
        co_await selectRouterCall;
    }
    // The state has its token by now, so that is what is compared; a session changed during the
    // router load gets no hooks from this sign-in.
    if (!guard || !m_alive || m_state.token != result.token)
        co_return;
    for (const SessionHooks& hooks : m_registry.hooks())
        if (hooks.signedIn)
            hooks.signedIn(false);
    runSessionStarts();
}

QCoro::Task<> AppController::refreshCurrentUser(bool force)
{
    if (m_state.token.isEmpty() || !m_state.user)
        co_return;
    const QDateTime now = appClock().now();
    // An unforced call 14999 ms after the last one returns here, and one after 15000 ms goes
    // through.
    if (!force && m_lastUserRefresh.msecsTo(now) < 15000)
        co_return;
    // Noted before the request, so a fetch that fails also holds back the unforced calls after it.
    m_lastUserRefresh = now;

    const QString token = m_state.token;
    const QString userId = m_state.user->id;
    QPointer<AppController> guard(this);
    const SessionApi sessionApi(m_client);
    auto fetching = sessionApi.fetchCurrentUser();
    const auto result = co_await fetching;
    if (!guard || !m_alive || m_state.token != token)
        co_return;

    if (!isOk(result)) {
        const ApiError& error = errorOf(result);
        // A refused token is a dead session for any role: end it as the start-up
        // bootstrap does, rather than keep a session whose every call fails until a
        // restart.
        if (error.code == 401 && m_state.user && m_state.user->id == userId) {
            auto expireSessionCall = expireSession(error);
            co_await expireSessionCall;
        }
        co_return;
    }
    const CurrentAccount& account = valueOf(result);
    // The token check is not enough on its own: an answer about another account id must not
    // replace the user in the state.
    if (!m_state.user || account.user.id != m_state.user->id)
        co_return;
    update([&](AppState& s) {
        // A collector whose new rights lack the devices tab is moved off it in the same update
        // that brings those rights.
        if (s.currentTab == AppTab::devices && account.user.isCollector()
            && !hasPermission(account.user, QStringLiteral("view_devices")))
            s.currentTab = AppTab::debts;
        s.user = account.user;
        if (account.user.isCollector()) {
            QStringList now, answered;
            for (const auto& r : s.routers)
                now << r.id;
            for (const auto& r : account.routers)
                answered << r.id;
            // The lists are compared by id and order: "1,2" against "2,1" takes the answered list,
            // while equal ids keep the present one.
            if (now.join(u',') != answered.join(u','))
                s.routers = account.routers;
        }
    });
    m_store->saveUser(account.user);
}

// Gives the server's own reason for a collector. In the other cases it returns nullopt, which
// expireSession turns into the general text about signing in again.
std::optional<QString> AppController::collectorSessionExpiredText(const ApiError& error) const
{
    if (!isCollector())
        return std::nullopt;
    const QString message = error.message.trimmed();
    if (message.isEmpty())
        return std::nullopt;
    // Messages with one of these technical phrases are left to the general text. The match is
    // case-sensitive and may sit anywhere in the message.
    for (const char* marker : {"Invalid API token", "API token expired", "Missing API token"})
        if (message.contains(QLatin1String(marker)))
            return std::nullopt;
    return message;
}

QCoro::Task<> AppController::expireSession(ApiError error)
{
    // Language and theme are read before the state is replaced, and the user's own values come
    // before the app's.
    const QString language = m_state.user ? m_state.user->lang : m_state.language;
    const QString theme = normalizeThemeMode(m_state.user ? m_state.user->themeMode : m_state.themeMode);
    const QString message
        = collectorSessionExpiredText(error).value_or(appText(language, "session_expired_login_again"));
    const QString token = m_state.token;

    QPointer<AppController> guard(this);
    // With false the entry stays in the saved accounts and loses only its token, so the account
    // can still be listed.
    auto forgetTokenInSavedAccountsCall = forgetTokenInSavedAccounts(token, false);
    co_await forgetTokenInSavedAccountsCall;
    // Ended meanwhile by another refusal, a sign-out or another sign-in.
    if (!guard || !m_alive || m_state.token != token)
        co_return;
    m_store->clearSession(m_registry.signOutKeys());
    // Written after the clearing, so both values are in the store whatever clearSession removes.
    m_store->saveLanguage(language);
    m_store->saveThemeMode(theme);
    m_sessionToken.clear();
    useSession(QString());

    AppState fresh = freshState(language, theme);
    // Settings and the online flag are carried over by hand, because the whole state is replaced
    // below.
    fresh.appSettings = m_state.appSettings;
    fresh.online = m_state.online;
    fresh.error = message;
    setFreshState(std::move(fresh));
}

QCoro::Task<> AppController::signOut()
{
    const QString language = m_state.user ? m_state.user->lang : m_state.language;
    const QString theme = normalizeThemeMode(m_state.user ? m_state.user->themeMode : m_state.themeMode);
    const QString token = m_state.token;
    const QString userId = m_state.user ? m_state.user->id : QString();
    // Held for the waits below, so the leaving requests go through the client of the account that
    // leaves even if m_client changes.
    const std::shared_ptr<BackendClient> client = m_client;
    const SessionApi sessionApi(m_client);
    QPointer<AppController> guard(this);

    // A known user id names the entry directly; without one, the entry has to be found by its
    // token.
    if (!userId.isEmpty())
        m_store->removeSavedAccount(userId);
    else {
        auto forgetTokenInSavedAccountsCall2 = forgetTokenInSavedAccounts(token, true);
        co_await forgetTokenInSavedAccountsCall2;
    }

    // The areas take back what they gave the account (the push token) before the token goes.
    auto telling = sendLeavingRequests(m_registry, client);
    co_await telling;
    // The answer is not looked at, so the sign-out on this device goes on even when the server
    // refuses the call.
    auto signingOut = sessionApi.signOut();
    co_await signingOut;
    if (!guard || !m_alive)
        co_return;

    m_store->clearSession(m_registry.signOutKeys());
    m_store->saveLanguage(language);
    m_store->saveThemeMode(theme);
    m_sessionToken.clear();
    useSession(QString());
    runAccountLeaving(m_registry);
    setFreshState(freshState(language, theme));
}

QCoro::Task<> AppController::forgetTokenInSavedAccounts(QString token, bool remove)
{
    if (token.isEmpty())
        co_return;
    // The loop does not stop at the first match, so every entry with this token is handled.
    for (const SavedAccount& account : m_store->readSavedAccounts()) {
        if (account.token != token)
            continue;
        if (remove) {
            m_store->removeSavedAccount(account.userId);
        } else {
            SavedAccount copy = account;
            copy.token.clear();
            m_store->upsertSavedAccount(copy);
        }
    }
}

QList<SavedAccount> AppController::savedAccountsByRecency() const
{
    QList<SavedAccount> accounts = m_store->readSavedAccounts();
    // Newest first: times 300, 100 and 200 come out as 300, 200 and 100. The sort is stable, so
    // entries with equal times keep their stored order.
    std::stable_sort(accounts.begin(), accounts.end(),
        [](const SavedAccount& a, const SavedAccount& b) { return a.lastUsedAt > b.lastUsedAt; });
    return accounts;
}

QCoro::Task<> AppController::rememberAccount(SessionUser user, QString token)
{
    if (user.id.isEmpty() || token.isEmpty())
        co_return;
    std::optional<SavedAccount> existing;
    for (const SavedAccount& account : m_store->readSavedAccounts())
        if (account.userId == user.id)
            existing = account;
    SavedAccount account;
    account.userId = user.id;
    account.username = user.username;
    account.displayName = user.displayName;
    account.role = user.role;
    account.token = token;
    // A known account keeps the router saved with it, so signing in again does not overwrite it
    // with the one now in the state. A new account takes the current router.
    account.routerId = existing ? existing->routerId : m_state.routerId;
    account.routerName = existing ? existing->routerName : m_state.routerName;
    account.lastUsedAt = nowMs();
    m_store->upsertSavedAccount(account);
}

} // namespace orvex
