#pragma once

#include "app/base/json.h"
#include "app/net/area_api.h"
#include "app/net/session_user.h"
#include "app/net/system_membership.h"

namespace orvex {

// The first super admin of a fresh backend, with the setup key typed by whoever installs it.
struct SuperAdminForm
{
    QString username;
    QString password;
    QString confirmPassword;
    QString displayName;
    QString setupKey;
};

// The session's own endpoints: sign-in and sign-out, the first setup of a backend (a sign-in of
// its first super admin), the signed-in user, his UI preferences, and the management systems open
// to his account. The areas' endpoints (his profile among them, in AccountApi) live in their own
// API classes.
class SessionApi : public AreaApi
{
public:
    using AreaApi::AreaApi;

    QCoro::Task<ApiResult<CurrentAccount>> fetchCurrentUser() const;
    QCoro::Task<ApiResult<SignInResult>> signIn(const QString& username, const QString& password) const;
    QCoro::Task<ApiResult<SignInResult>> signInWithGoogle(const QString& idToken, const QString& lang) const;
    QCoro::Task<CommandResult> signOut() const;
    // The user name and the display name go out trimmed; the reply is that of a sign-in.
    QCoro::Task<ApiResult<SignInResult>> createSuperAdmin(const SuperAdminForm& form) const;
    QCoro::Task<ApiResult<JsonObject>> fetchUiPrefs() const;
    QCoro::Task<ApiResult<JsonObject>> saveUiPrefs(JsonObject prefs) const;
    QCoro::Task<ApiResult<AccountSystemsStatus>> fetchAccountSystems() const;
};

} // namespace orvex
