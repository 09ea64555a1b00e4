// Account switching over the saved accounts, leaving for the sign-in screen, the local end of a
// session and the dismissal of announcements.

#include "app/session/app_controller.h"

#include "app/base/texts.h"
#include "app/net/account_leaving.h"
#include "app/net/backend_client.h"
#include "app/session/app_controller_p.h"
#include "app/session/local_store.h"
#include "app/session/session_api.h"

using namespace Qt::StringLiterals;

namespace orvex {

QString AppController::currentUserId() const
{
    return m_state.user ? m_state.user->id : QString();
}

QCoro::Task<std::optional<QString>> AppController::switchAccount(SavedAccount account)
{
    if (!m_state.token.isEmpty() && account.userId == currentUserId())
        co_return std::nullopt;
    if (hasUnsentOperations())
        co_return u"switch_pending_ops"_s;
    QPointer<AppController> guard(this);
    if (account.token.isEmpty()) {
        auto leaving = leaveForSignIn(account.username);
        const std::optional<QString> refused = co_await leaving;
        co_return refused ? refused : std::optional<QString>(u"switch_needs_password"_s);
    }

    // The saved token is tried on a client of its own: the running session stays whole until the
    // backend has accepted it.
    const SessionApi sessionApi(BackendClient::forToken(account.token, m_clientContext));
    auto fetching = sessionApi.fetchCurrentUser();
    const auto result = co_await fetching;
    if (!guard || !m_alive)
        co_return std::nullopt;
    if (!isOk(result)) {
        const ApiError& error = errorOf(result);
        if (error.code != 401)
            co_return error.message.isEmpty() ? u"switch_failed"_s : error.message;
        SavedAccount cleared = account;
        cleared.token.clear();
        m_store->upsertSavedAccount(cleared);
        auto leaving = leaveForSignIn(account.username);
        const std::optional<QString> refused = co_await leaving;
        co_return refused ? refused : std::optional<QString>(u"switch_session_expired"_s);
    }
    // An operation queued while the token was checked (or still on its way to the disk) would be
    // lost with the old state.
    if (hasUnsentOperations())
        co_return u"switch_pending_ops"_s;

    const CurrentAccount fetched = valueOf(result);
    const SessionUser& user = fetched.user;
    const QString token = account.token;
    auto tearing = tearDownSession();
    co_await tearing;
    if (!guard || !m_alive)
        co_return std::nullopt;

    const QString theme = normalizeThemeMode(user.themeMode);
    m_store->saveToken(token);
    m_store->saveLanguage(user.lang);
    m_store->saveThemeMode(theme);
    m_store->saveUser(user);
    useSession(token);
    m_sessionToken = token;

    AppState fresh = freshState(user.lang, theme);
    fresh.token = token;
    fresh.user = user;
    fresh.routers = fetched.routers;
    fresh.appSettings = m_state.appSettings;
    fresh.online = m_state.online;
    setFreshState(std::move(fresh));

    auto remembering = rememberAccount(user, token);
    co_await remembering;
    if (!guard || !m_alive || m_state.token != token)
        co_return std::nullopt;
    detach(loadUiPrefs());

    if (user.isCollector()) {
        auto applying = applyCollectorRouters(fetched.routers, account.routerId);
        co_await applying;
        co_return std::nullopt;
    }
    if (!fetched.routers.isEmpty()) {
        RouterEntry chosen = fetched.routers.first();
        for (const RouterEntry& router : fetched.routers) {
            if (router.id == account.routerId) {
                chosen = router;
                break;
            }
        }
        auto selecting = selectRouter(chosen);
        co_await selecting;
        if (!guard || !m_alive || m_state.token != token)
            co_return std::nullopt;
    }
    for (const SessionHooks& hooks : m_registry.hooks())
        if (hooks.signedIn)
            hooks.signedIn(true);
    runSessionStarts();
    co_return std::nullopt;
}

QCoro::Task<std::optional<QString>> AppController::leaveForSignIn(std::optional<QString> prefillUsername)
{
    if (hasUnsentOperations())
        co_return u"switch_pending_ops"_s;
    const QString language = m_state.user ? m_state.user->lang : m_state.language;
    const QString theme = normalizeThemeMode(m_state.user ? m_state.user->themeMode : m_state.themeMode);

    QPointer<AppController> guard(this);
    auto tearing = tearDownSession();
    co_await tearing;
    if (!guard || !m_alive)
        co_return std::nullopt;

    m_store->saveToken(QString());
    m_sessionToken.clear();
    useSession(QString());
    m_pendingSignInUsername = std::move(prefillUsername);

    AppState fresh = freshState(language, theme);
    fresh.appSettings = m_state.appSettings;
    fresh.online = m_state.online;
    setFreshState(std::move(fresh));
    co_return std::nullopt;
}

QCoro::Task<> AppController::tearDownSession()
{
    if (!m_state.token.isEmpty()) {
        // What the areas take back from the account leaves through the session that is ending.
        QPointer<AppController> guard(this);
        auto telling = sendLeavingRequests(m_registry, m_client);
        co_await telling;
        if (!guard || !m_alive)
            co_return;
    }
    runAccountLeaving(m_registry);
    m_store->saveRouter(QString(), QString());
    // The per-router caches go too: the next account may share a router but not the rights to
    // see what this one saw (a collector after his manager).
    m_store->clearCaches(m_registry.signOutKeys());
}

QCoro::Task<> AppController::forgetSavedAccount(QString userId)
{
    if (userId.isEmpty() || userId == currentUserId())
        co_return;
    m_store->removeSavedAccount(userId);
}

} // namespace orvex
