#pragma once

#include "app/account/account_forms.h"
#include "app/base/json.h"
#include "app/net/area_api.h"

#include <functional>
#include <optional>

namespace orvex {

// The fields of a new manager's account; the user name and the display name go out trimmed.
struct RegistrationForm
{
    QString username;
    QString password;
    QString confirmPassword;
    QString displayName;
    QString lang;
    QString themeMode;
};

// A change of the signed-in user's profile. The theme sync of the shells sends no passwords and no
// e-mail; the profile page sends every field, the e-mail possibly empty.
struct ProfileUpdate
{
    QString displayName;
    QString username;
    QString newPassword;
    QString confirmPassword;
    QString lang;
    QString themeMode;
    std::optional<QString> email;
};

// The account's own endpoints: registration, whether a backend still needs its first setup, the
// profile, its deletion and the backup e-mail's delivery time. The user records belong to the
// session, which hands in their parser; the first setup itself is a sign-in (SessionApi).
class AccountApi : public AreaApi
{
public:
    using AreaApi::AreaApi;
    template <typename T> using Parse = std::function<T(const JsonObject&)>;

    // Success means the backend took the registration; the account still waits for approval.
    QCoro::Task<CommandResult> registerAccount(const RegistrationForm& form) const;
    QCoro::Task<ApiResult<SetupStatus>> setupStatus() const;
    // `parse` reads the user from the reply data's "user", or from the data itself.
    template <typename T> QCoro::Task<ApiResult<T>> fetchProfile(Parse<T> parse) const
    {
        return runRequest<T>(call(ApiRequest::get(profilePath())), userOf(std::move(parse)));
    }
    template <typename T> QCoro::Task<ApiResult<T>> updateProfile(const ProfileUpdate& update, Parse<T> parse) const
    {
        return runRequest<T>(call(profileUpdateRequest(update)), userOf(std::move(parse)));
    }
    // True only when the reply's "deleted" is the JSON true.
    QCoro::Task<ApiResult<bool>> deleteAccount(const QString& password) const;
    // The reply data of the backup e-mail's status ("backup_time", "needs_prompt", ...).
    QCoro::Task<ApiResult<JsonObject>> backupEmailStatus() const;
    QCoro::Task<ApiResult<JsonObject>> saveBackupEmail(const QString& email, const BackupTime& time) const;
    // "Later" on the backup e-mail reminder: the backend decides when to ask again.
    QCoro::Task<ApiResult<JsonObject>> snoozeBackupEmail() const;

private:
    static QString profilePath();
    static ApiRequest profileUpdateRequest(const ProfileUpdate& update);
    template <typename T> static Parse<T> userOf(Parse<T> parse)
    {
        return [parse = std::move(parse)](const JsonObject& data) { return parse(userObjectOf(data)); };
    }
    static JsonObject userObjectOf(const JsonObject& data);
};

} // namespace orvex
