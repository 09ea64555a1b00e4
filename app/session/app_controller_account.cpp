/*
 * Creates a super admin through a client with an empty token, then makes the returned session the
 * running one. The token, language and theme are stored first, the client is moved to the new
 * token and the account is remembered, and one last update shows the finished session. A refused
 * request changes only the busy flag and the error text, which also goes out as a notice.
 */
#include "app/session/app_controller.h"

#include "app/base/texts.h"
#include "app/net/backend_client.h"
#include "app/session/app_controller_p.h"
#include "app/session/local_store.h"
#include "app/session/session_api.h"

using namespace Qt::StringLiterals;

namespace orvex {

QCoro::Task<bool> AppController::createSuperAdmin(SuperAdminForm form)
{
    if (m_state.busy)
        co_return false;
    update([](AppState& s) {
        s.error.clear();
        s.busy = true;
    });
    QPointer<AppController> guard(this);
    const SessionApi setupApi(BackendClient::forToken(QString(), m_clientContext));
    auto creating = setupApi.createSuperAdmin(form);
    const ApiResult<SignInResult> result = co_await creating;
    // The controller may be gone after the wait, so guard is tested before m_alive is read.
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
    // Remembering the account suspends too; a different m_sessionToken means another session took
    // over, which this user must not overwrite.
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

} // namespace orvex
