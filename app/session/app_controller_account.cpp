#include "app/session/app_controller.h"

#include "app/account/account_api.h"
#include "app/base/texts.h"
#include "app/net/backend_client.h"
#include "app/session/app_controller_p.h"
#include "app/session/local_store.h"
#include "app/subscribers/expiry_reminders.h"
#include "app/subscribers/subscribers_notifier.h"

using namespace Qt::StringLiterals;

namespace orvex {

QCoro::Task<std::optional<QString>> AppController::registerAccount(RegistrationForm form)
{
    if (m_state.busy)
        co_return QString();
    update([](AppState& s) {
        s.error.clear();
        s.busy = true;
    });
    form.lang = m_state.language;
    form.themeMode = normalizeThemeMode(m_state.themeMode);
    QPointer<AppController> guard(this);
    // A client of its own without token: the session's client and token stay as they are.
    const AccountApi accountApi(BackendClient::forToken(QString(), m_clientContext));
    auto registering = accountApi.registerAccount(form);
    const CommandResult result = co_await registering;
    if (!guard || !m_alive)
        co_return QString();
    update([](AppState& s) { s.busy = false; });
    if (isOk(result)) {
        hapticPulse();
        postNotice(appText(m_state.language, "registration_pending"));
        co_return std::nullopt;
    }
    const QString message = errorOf(result).message;
    update([&](AppState& s) { s.error = message; });
    postNotice(message, true);
    co_return message;
}

QCoro::Task<bool> AppController::createSuperAdmin(SuperAdminForm form)
{
    if (m_state.busy)
        co_return false;
    update([](AppState& s) {
        s.error.clear();
        s.busy = true;
    });
    QPointer<AppController> guard(this);
    const AccountApi accountApi(BackendClient::forToken(QString(), m_clientContext));
    auto creating = accountApi.createSuperAdmin<SignInResult>(form, &SignInResult::fromJson);
    const ApiResult<SignInResult> result = co_await creating;
    if (!guard || !m_alive)
        co_return false;
    if (!isOk(result)) {
        const QString message = errorOf(result).message;
        update([&](AppState& s) {
            s.busy = false;
            s.error = message;
        });
        postNotice(message, true);
        co_return false;
    }
    const SignInResult& signedIn = valueOf(result);
    const SessionUser& user = signedIn.user;
    const QString theme = normalizeThemeMode(user.themeMode);
    m_store->saveToken(signedIn.token);
    m_store->saveLanguage(user.lang);
    m_store->saveThemeMode(theme);
    useSession(signedIn.token);
    m_sessionToken = signedIn.token;
    auto remembering = rememberAccount(user, signedIn.token);
    co_await remembering;
    if (!guard || !m_alive || m_sessionToken != signedIn.token)
        co_return false;
    const QString welcome = appText(user.lang, "super_admin_created");
    update([&](AppState& s) {
        s.token = signedIn.token;
        s.user = user;
        s.routers = signedIn.routers;
        s.language = user.lang;
        s.themeMode = theme;
        s.welcome = welcome;
        s.busy = false;
    });
    co_return true;
}

void AppController::applyProfile(const SessionUser& fetched)
{
    // A reply without a user is no profile: it must not replace the signed-in one.
    if (!m_alive || m_state.token.isEmpty() || fetched.id.isEmpty())
        return;
    const SessionUser merged = mergeProfile(fetched, m_state.user);
    update([&](AppState& s) { s.user = merged; });
    m_store->saveUser(merged);
}

QCoro::Task<std::optional<QString>> AppController::updateProfile(ProfileUpdate change)
{
    if (m_state.token.isEmpty() || !m_state.user || m_state.busy)
        co_return QString();
    const QString token = m_state.token;
    update([](AppState& s) {
        s.error.clear();
        s.busy = true;
    });
    QPointer<AppController> guard(this);
    const AccountApi accountApi(m_client);
    auto saving = accountApi.updateProfile<SessionUser>(change, &SessionUser::fromJson);
    const ApiResult<SessionUser> result = co_await saving;
    if (!guard || !m_alive)
        co_return QString();
    if (m_state.token != token) {
        // Another account by now: its state is not this reply's.
        co_return QString();
    }
    if (!isOk(result)) {
        const QString message = errorOf(result).message;
        update([](AppState& s) { s.busy = false; });
        postNotice(message, true);
        co_return message;
    }
    const SessionUser& answered = valueOf(result);
    const QString theme = normalizeThemeMode(answered.themeMode);
    m_store->saveLanguage(answered.lang);
    m_store->saveThemeMode(theme);
    const SessionUser merged = mergeProfile(answered, m_state.user);
    update([&](AppState& s) {
        s.themeMode = theme;
        s.language = answered.lang;
        s.user = merged;
        s.busy = false;
    });
    m_store->saveUser(merged);
    hapticPulse();
    postNotice(appText(answered.lang, "profile_updated"));
    co_return std::nullopt;
}

QCoro::Task<std::optional<QString>> AppController::deleteAccount(QString password)
{
    if (m_state.token.isEmpty() || !m_state.user || m_state.busy)
        co_return QString();
    const QString token = m_state.token;
    update([](AppState& s) { s.busy = true; });
    QPointer<AppController> guard(this);
    const AccountApi accountApi(m_client);
    auto deleting = accountApi.deleteAccount(password);
    const ApiResult<bool> result = co_await deleting;
    if (!guard || !m_alive)
        co_return QString();
    if (m_state.token != token)
        co_return QString();
    if (!isOk(result) || !valueOf(result)) {
        update([](AppState& s) { s.busy = false; });
        // A success reply that does not say the account is gone leaves it, and the session, in place.
        co_return isOk(result) ? appText(m_state.language, "delete_account_not_deleted") : errorOf(result).message;
    }
    const SessionUser user = *m_state.user;
    const QString language = user.lang.isEmpty() ? m_state.language : user.lang;
    const QString theme = normalizeThemeMode(user.themeMode.isEmpty() ? m_state.themeMode : user.themeMode);
    m_store->removeSavedAccount(user.id);
    m_store->clearSession(m_registry.signOutKeys());
    m_store->saveLanguage(language);
    m_store->saveThemeMode(theme);
    m_sessionToken.clear();
    useSession(QString());
    cancelAllExpiryReminders();
    AppState fresh = freshState(language, theme);
    fresh.appSettings = AppSettings();
    fresh.online = true;
    setFreshState(std::move(fresh));
    co_return std::nullopt;
}

} // namespace orvex
