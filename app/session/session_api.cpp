/*
 * Sends the requests that open, describe and close a backend session, and turns the replies into
 * typed results. A method with something to send fills a JSON body, or a form for the first setup,
 * and passes the call with a parser to the runner; sign-out needs no parser. The methods are not
 * coroutines: they return the runner's task as it is, having copied what they need from their
 * reference arguments. Both sign-ins share a parser that refuses an unusable token.
 */
#include "app/session/session_api.h"

#include "app/base/json_read.h"
#include "app/session/login_device.h"

using namespace Qt::StringLiterals;

namespace orvex {

namespace {

// The kind of client, sent with both sign-in requests.
const QString kDeviceName = loginDeviceName();

JsonObject prefsOf(const JsonObject& data)
{
    const JsonObject* prefs = objectIfAny(data, "prefs");
    return prefs ? *prefs : JsonObject();
}

// A sign-in reply must carry a token that can be sent back; without one there is no session,
// whatever the status says.
SignInResult signInOf(const JsonObject& data)
{
    SignInResult result = SignInResult::fromJson(data);
    // Checked after parsing, so a reply that is well formed but has an unusable token ends as a
    // format error and the caller gets no SignInResult.
    if (!BackendClient::isUsableToken(result.token))
        throw JsonFormatError(u"The server's sign-in reply holds no valid session. Please try again."_s);
    return result;
}

} // namespace

QCoro::Task<ApiResult<CurrentAccount>> SessionApi::fetchCurrentUser() const
{
    return runRequest<CurrentAccount>(call(ApiRequest::get(u"orvex-api/auth/me.php"_s)), &CurrentAccount::fromJson);
}

QCoro::Task<ApiResult<SignInResult>> SessionApi::signIn(const QString& username, const QString& password) const
{
    JsonObject body;
    body["username"] = jsonString(username);
    body["password"] = jsonString(password);
    body["device_name"] = jsonString(kDeviceName);
    return runRequest<SignInResult>(call(ApiRequest::post(u"orvex-api/auth/login.php"_s, std::move(body))), &signInOf);
}

QCoro::Task<ApiResult<SignInResult>> SessionApi::signInWithGoogle(const QString& idToken, const QString& lang) const
{
    JsonObject body;
    body["id_token"] = jsonString(idToken);
    body["lang"] = jsonString(lang);
    body["device_name"] = jsonString(kDeviceName);
    return runRequest<SignInResult>(call(ApiRequest::post(u"orvex-api/auth/google.php"_s, std::move(body))), &signInOf);
}

QCoro::Task<CommandResult> SessionApi::signOut() const
{
    return runCommand(call(ApiRequest::post(u"orvex-api/auth/logout.php"_s, JsonObject())));
}

QCoro::Task<ApiResult<SignInResult>> SessionApi::createSuperAdmin(const SuperAdminForm& form) const
{
    MultipartForm body;
    body.addField(u"username"_s, form.username.trimmed());
    // The passwords and the setup key go out exactly as typed, since a space at either end may
    // belong to them; only the two names are trimmed.
    body.addField(u"password"_s, form.password);
    body.addField(u"confirm_password"_s, form.confirmPassword);
    body.addField(u"display_name"_s, form.displayName.trimmed());
    body.addField(u"setup_key"_s, form.setupKey);
    return runRequest<SignInResult>(
        call(ApiRequest::postForm(u"orvex-api/auth/setup.php"_s, std::move(body))), &SignInResult::fromJson);
}

QCoro::Task<ApiResult<JsonObject>> SessionApi::fetchUiPrefs() const
{
    return runRequest<JsonObject>(call(ApiRequest::get(u"orvex-api/auth/ui_prefs.php"_s)), &prefsOf);
}

QCoro::Task<ApiResult<JsonObject>> SessionApi::saveUiPrefs(JsonObject prefs) const
{
    JsonObject body;
    body["prefs"] = std::move(prefs);
    // Marked idempotent because the body holds the whole set of preferences, so sending it again
    // asks for the same end state.
    return runRequest<JsonObject>(
        call(ApiRequest::post(u"orvex-api/auth/ui_prefs.php"_s, std::move(body)).idempotent()), &prefsOf);
}

QCoro::Task<ApiResult<AccountSystemsStatus>> SessionApi::fetchAccountSystems() const
{
    return runRequest<AccountSystemsStatus>(
        call(ApiRequest::get(u"orvex-api/systems/status.php"_s)), &AccountSystemsStatus::fromJson);
}

} // namespace orvex
