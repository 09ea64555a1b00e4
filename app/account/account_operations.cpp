/*
 * Runs the account's requests as coroutines and carries their outcome into the host's state,
 * notices and the message returned to the screen. An operation first checks the host's reading,
 * marks the account busy, awaits the AccountApi task and then checks that its object and the
 * session are still there before it touches either. Updating and deleting also compare the token
 * from before the request with the current one. sendThemeMode stands apart: it works on its own
 * copies of client and user and leaves the host alone. registerAccountSession puts both parts into
 * the session's registry.
 */
#include "app/account/account_operations.h"

#include "app/base/notice.h"
#include "app/base/texts.h"
#include "app/net/backend_client.h"
#include "app/net/session_context.h"
#include "app/net/session_registry.h"
#include "app/net/theme_sync.h"

#include <QPointer>

using namespace Qt::StringLiterals;

namespace orvex {

AccountOperations::AccountOperations(SessionContext& session, AccountHost& host, QObject* parent)
    : QObject(parent), m_session(session), m_host(host)
{ }

void AccountOperations::tell(const QString& text, bool quiet)
{
    m_session.postNotice(Notice{text, quiet, false, NoticeKind::success});
}

QCoro::Task<std::optional<QString>> AccountOperations::registerAccount(RegistrationForm form)
{
    // A reference, not a copy: the language read after the await is the one the host's reading
    // holds by then.
    const AccountReading& now = m_host.accountReading();
    if (now.busy)
        co_return QString();
    m_host.setAccountBusy(true, QString());
    // The caller's language and theme are overwritten with the application's current ones, so the
    // form need not fill them in.
    form.lang = now.language;
    form.themeMode = normalizeThemeMode(now.themeMode);
    // The object can be destroyed while the request runs. The guard turns null then and must be
    // tested before m_host, which is reached through this object.
    QPointer<AccountOperations> guard(this);
    // A client of its own without token: the session's client and token stay as they are.
    const AccountApi accountApi(BackendClient::forToken(QString(), m_session.clientContext()));
    auto registering = accountApi.registerAccount(form);
    const CommandResult result = co_await registering;
    if (!guard || !m_host.sessionAlive())
        co_return QString();
    m_host.setAccountBusy(false);
    if (result.isSuccess()) {
        m_host.hapticPulse();
        tell(appText(now.language, "registration_pending"), false);
        co_return std::nullopt;
    }
    const QString message = result.error().message;
    // The message reaches the user's side three ways: as the host's account error, as a quiet
    // notice and as the returned value.
    m_host.setAccountError(message);
    tell(message, true);
    co_return message;
}

// Does nothing when the session has ended, when no token is held or when the fetched user has no
// id; otherwise the fetched profile is merged with the held user.
void AccountOperations::applyProfile(const SessionUser& fetched)
{
    const AccountReading& now = m_host.accountReading();
    // A reply without a user is no profile: it must not replace the signed-in one.
    if (!m_host.sessionAlive() || now.token.isEmpty() || fetched.id.isEmpty())
        return;
    m_host.takeProfile(mergeProfile(fetched, now.user));
}

QCoro::Task<std::optional<QString>> AccountOperations::updateProfile(ProfileUpdate change)
{
    const AccountReading& now = m_host.accountReading();
    if (now.token.isEmpty() || !now.user || now.busy)
        co_return QString();
    // A copy is needed here, because now refers to the host's live reading, whose token can change
    // during the await.
    const QString token = now.token;
    m_host.setAccountBusy(true, QString());
    QPointer<AccountOperations> guard(this);
    const AccountApi accountApi(m_session.client());
    auto saving = accountApi.updateProfile<SessionUser>(change, &SessionUser::fromJson);
    const ApiResult<SessionUser> result = co_await saving;
    if (!guard || !m_host.sessionAlive())
        co_return QString();
    if (now.token != token) {
        // Another account by now: its state is not this reply's.
        co_return QString();
    }
    if (result.isFailure()) {
        const QString message = result.error().message;
        m_host.setAccountBusy(false);
        tell(message, true);
        co_return message;
    }
    // The texts, language and theme that follow come from the backend's answer, not from the
    // change that was sent, so the notice already appears in the saved language.
    const SessionUser& answered = result.value();
    m_host.takeSavedProfile(mergeProfile(answered, now.user), answered.lang, normalizeThemeMode(answered.themeMode));
    m_host.hapticPulse();
    tell(appText(answered.lang, "profile_updated"), false);
    co_return std::nullopt;
}

// Takes the password by value, so that the coroutine keeps its own copy while it is suspended.
QCoro::Task<std::optional<QString>> AccountOperations::deleteAccount(QString password)
{
    const AccountReading& now = m_host.accountReading();
    if (now.token.isEmpty() || !now.user || now.busy)
        co_return QString();
    const QString token = now.token;
    m_host.setAccountBusy(true);
    QPointer<AccountOperations> guard(this);
    const AccountApi accountApi(m_session.client());
    auto deleting = accountApi.deleteAccount(password);
    const ApiResult<bool> result = co_await deleting;
    if (!guard || !m_host.sessionAlive())
        co_return QString();
    // The account may have changed during the request; this reply must then neither report an
    // error to the new one nor end its session.
    if (now.token != token)
        co_return QString();
    // The order matters: value() is read only once the reply is known to be a success.
    if (result.isFailure() || !result.value()) {
        m_host.setAccountBusy(false);
        // A success reply that does not say the account is gone leaves it, and the session, in place.
        co_return result.isSuccess() ? appText(now.language, "delete_account_not_deleted") : result.error().message;
    }
    m_host.endDeletedAccount();
    co_return std::nullopt;
}

// All parameters are taken by value, so they live in the coroutine and outlast the caller's
// objects while the request runs. A failed request gives no value and its message is dropped.
QCoro::Task<std::optional<SessionUser>> sendThemeMode(
    std::shared_ptr<BackendClient> client, SessionUser user, QString themeMode)
{
    const AccountApi accountApi(std::move(client));
    // The theme sync sends no passwords and no e-mail.
    ProfileUpdate change;
    // The names and the language are sent along unchanged because the profile update posts these
    // fields in any case; left empty, they would go out as empty values.
    change.displayName = user.displayName;
    change.username = user.username;
    change.lang = user.lang;
    change.themeMode = themeMode;
    auto syncing = accountApi.updateProfile<SessionUser>(change, &SessionUser::fromJson);
    const ApiResult<SessionUser> result = co_await syncing;
    if (result.isFailure())
        co_return std::nullopt;
    co_return SessionUser(result.value());
}

void registerAccountSession(SessionRegistry& registry, SessionContext& session, AccountHost* host)
{
    // The theme sync is kept even without a host, since sendThemeMode needs none.
    registry.keep(std::make_shared<ThemeSync>(ThemeSync{&sendThemeMode}));
    if (host)
        registry.keep(std::make_shared<AccountOperations>(session, *host));
}

} // namespace orvex
