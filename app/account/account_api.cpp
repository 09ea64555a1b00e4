/*
 * Builds the requests of the account endpoints and turns their replies into typed results. A
 * method that starts a request fills a MultipartForm where there is something to post, wraps it in
 * an ApiRequest and hands that, through call(), to runRequest with a function that parses the
 * reply data. These methods are no coroutines themselves: the form is filled before they return
 * the task that the caller awaits. profileUpdateRequest and userObjectOf serve the header's
 * profile templates.
 */
#include "app/account/account_api.h"

#include "app/base/json_read.h"

using namespace Qt::StringLiterals;

namespace orvex {

namespace {

// Hands the reply data through unparsed, for the backup e-mail methods, whose result is the
// JsonObject itself.
JsonObject dataOf(const JsonObject& data)
{
    return data;
}

} // namespace

QCoro::Task<CommandResult> AccountApi::registerAccount(const RegistrationForm& form) const
{
    MultipartForm body;
    body.addField(u"username"_s, form.username.trimmed());
    // Only the names are trimmed; both passwords go out exactly as typed, since a space can be
    // part of a password.
    body.addField(u"password"_s, form.password);
    body.addField(u"confirm_password"_s, form.confirmPassword);
    body.addField(u"display_name"_s, form.displayName.trimmed());
    body.addField(u"lang"_s, form.lang);
    body.addField(u"theme_mode"_s, form.themeMode);
    // Success needs the envelope's data, as for every request of this kind.
    return runRequest<NoValue>(call(ApiRequest::postForm(u"orvex-api/auth/register.php"_s, std::move(body))),
        [](const JsonObject&) { return NoValue{}; });
}

QCoro::Task<ApiResult<SetupStatus>> AccountApi::setupStatus() const
{
    return runRequest<SetupStatus>(call(ApiRequest::get(u"orvex-api/auth/setup.php"_s)),
        [](const JsonObject& data) { return SetupStatus{isJsonTrue(member(data, "setup_required"))}; });
}

QString AccountApi::profilePath()
{
    return u"orvex-api/auth/profile.php"_s;
}

ApiRequest AccountApi::profileUpdateRequest(const ProfileUpdate& update)
{
    MultipartForm body;
    body.addField(u"display_name"_s, update.displayName);
    body.addField(u"username"_s, update.username);
    body.addField(u"new_password"_s, update.newPassword);
    body.addField(u"confirm_new_password"_s, update.confirmPassword);
    body.addField(u"preferred_lang"_s, update.lang);
    body.addField(u"theme_mode"_s, update.themeMode);
    // An unset e-mail leaves the field out of the form, while a set but empty one is sent as an
    // empty value. The other fields go out even when empty.
    if (update.email)
        body.addField(u"email"_s, *update.email);
    return ApiRequest::postForm(profilePath(), std::move(body));
}

// Lets one parser read both reply shapes: {"user": {...}} gives the inner object, and data without
// such an object is returned whole.
JsonObject AccountApi::userObjectOf(const JsonObject& data)
{
    const JsonObject* user = objectIfAny(data, "user");
    return user ? *user : data;
}

QCoro::Task<ApiResult<bool>> AccountApi::deleteAccount(const QString& password) const
{
    MultipartForm body;
    body.addField(u"password"_s, password);
    return runRequest<bool>(call(ApiRequest::postForm(u"orvex-api/auth/delete_account.php"_s, std::move(body))),
        [](const JsonObject& data) { return isJsonTrue(member(data, "deleted")); });
}

QCoro::Task<ApiResult<JsonObject>> AccountApi::backupEmailStatus() const
{
    return runRequest<JsonObject>(call(ApiRequest::get(u"orvex-api/backup_email/status.php"_s)), &dataOf);
}

QCoro::Task<ApiResult<JsonObject>> AccountApi::saveBackupEmail(const QString& email, const BackupTime& time) const
{
    MultipartForm body;
    body.addField(u"backup_email"_s, email);
    // The hour is on the 12-hour clock, so it means nothing without start_ampm: 19:05 goes out as
    // 7, 5 and PM, the minute without a leading zero.
    body.addField(u"start_hour"_s, QString::number(time.hour));
    body.addField(u"start_minute"_s, QString::number(time.minute));
    body.addField(u"start_ampm"_s, time.ampm);
    return runRequest<JsonObject>(
        call(ApiRequest::postForm(u"orvex-api/backup_email/save.php"_s, std::move(body))), &dataOf);
}

QCoro::Task<ApiResult<JsonObject>> AccountApi::snoozeBackupEmail() const
{
    MultipartForm body;
    // Saving and snoozing post to the same endpoint; this field is what marks the request as a
    // snooze.
    body.addField(u"action"_s, u"snooze"_s);
    return runRequest<JsonObject>(
        call(ApiRequest::postForm(u"orvex-api/backup_email/save.php"_s, std::move(body))), &dataOf);
}

} // namespace orvex
