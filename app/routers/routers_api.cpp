/*
 * Builds the HTTP requests of the router endpoints and pairs each with the function that reads its
 * reply. Reads go out as GET queries and changes as multipart forms. Most calls go through
 * runRequest with a record's fromJson, deletion goes through runCommand, and the agent command has
 * its own reader because its data has no fixed shape. The public methods are not coroutines
 * themselves: they assemble the request from their reference arguments and return the task, which
 * the caller awaits.
 */
#include "app/routers/routers_api.h"

using namespace Qt::StringLiterals;

namespace orvex {

namespace {
// Ends with a slash, so endpoint names are given without one: "list.php" becomes
// "orvex-api/router/list.php".
const QString kBase = u"orvex-api/router/"_s;

ApiRequest routerGet(const QString& endpoint, const QString& routerId)
{
    return ApiRequest::get(kBase + endpoint, {{u"router_id"_s, routerId}});
}

// The agent command's reply is read whatever its HTTP status: an object decides by its status.
QCoro::Task<ApiResult<JsonObject>> runAgentCall(RequestCall call)
{
    // Exceptions from sending or reading end here as an ApiFailure, so callers have one failure
    // path to handle.
    try {
        const HttpResult result = co_await call();
        // A transport error means there is no response to read, so it is converted before the
        // variant is opened as a response.
        if (const auto* error = std::get_if<TransportError>(&result))
            co_return ApiFailure{toApiError(*error)};
        const HttpResponse& response = std::get<HttpResponse>(result);
        const JsonObject* body = response.object();
        // Without a JSON object there is no status to decide by. An HTML page sent with HTTP 502,
        // for example, gives an error with code 502 and this fixed text.
        if (!body) {
            ApiError e;
            e.code = response.status;
            e.message = u"Unexpected server response."_s;
            co_return ApiFailure{e};
        }
        const QString status = textOf(member(*body, "status"));
        const QString message = textOf(member(*body, "message"));
        if (status == u"success") {
            const JsonValue* data = member(*body, "data");
            // The body belongs to the response, which ends with this coroutine, so the data is
            // copied out. Data that is not an object, such as a list, is dropped and leaves an
            // empty object.
            JsonObject out = data && data->is_object() ? ownedCopy(data->get_object()) : JsonObject{};
            // Set after the copy, so the envelope's message replaces a "message" inside the data.
            // Status "success", message "Done" and data {"count": 2} give {"count": 2, "message":
            // "Done"}.
            out["message"] = jsonString(message);
            co_return ApiSuccess<JsonObject>{std::move(out)};
        }
        co_return ApiFailure{runner_detail::failureOfEnvelope(response, message, false)};
    } catch (const std::exception& e) {
        co_return ApiFailure{runner_detail::failureOfException(e)};
    }
}
} // namespace

// Returns the task without awaiting it. Making a method of this kind a coroutine would keep its
// reference parameters in use across a suspension, when the caller's texts may be gone.
QCoro::Task<ApiResult<RouterList>> RoutersApi::routers() const
{
    return runRequest<RouterList>(call(ApiRequest::get(kBase + u"list.php"_s)), &RouterList::fromJson);
}

QCoro::Task<ApiResult<RouterIdentity>> RoutersApi::routerDetails(const QString& routerId) const
{
    return runRequest<RouterIdentity>(call(routerGet(u"details.php"_s, routerId)), &RouterIdentity::fromJson);
}

// The reply is read as the stored router, so the caller gets the server's form of the name and
// address.
QCoro::Task<ApiResult<RouterIdentity>> RoutersApi::addRouter(const QString& name, const QString& ipAddress,
    const QString& apiUsername, const QString& apiPassword, const QString& monitorInterface) const
{
    MultipartForm form;
    form.addField(u"name"_s, name);
    form.addField(u"ip_address"_s, ipAddress);
    form.addField(u"api_username"_s, apiUsername);
    form.addField(u"api_password"_s, apiPassword);
    form.addField(u"monitor_interface"_s, monitorInterface);
    return runRequest<RouterIdentity>(
        call(ApiRequest::postForm(kBase + u"add.php"_s, std::move(form))), &RouterIdentity::fromJson);
}

// With only the address filled in, the form carries that one field; with all three empty, the
// request still goes out with an empty form.
QCoro::Task<ApiResult<ConnectionTestResult>> RoutersApi::testRouterConnection(
    const QString& ipAddress, const QString& apiUsername, const QString& apiPassword) const
{
    MultipartForm form;
    if (!ipAddress.isEmpty())
        form.addField(u"ip_address"_s, ipAddress);
    if (!apiUsername.isEmpty())
        form.addField(u"api_username"_s, apiUsername);
    if (!apiPassword.isEmpty())
        form.addField(u"api_password"_s, apiPassword);
    return runRequest<ConnectionTestResult>(
        call(ApiRequest::postForm(kBase + u"test_connection.php"_s, std::move(form))), &ConnectionTestResult::fromJson);
}

// There is no address parameter, so this call cannot move a router to another address. An empty
// name or user name is sent as it is; only the password is left out when empty.
QCoro::Task<ApiResult<RouterIdentity>> RoutersApi::updateRouter(const QString& routerId, const QString& name,
    const QString& apiUsername, const QString& apiPassword, const QString& monitorInterface) const
{
    MultipartForm form;
    form.addField(u"router_id"_s, routerId);
    form.addField(u"name"_s, name);
    form.addField(u"api_username"_s, apiUsername);
    if (!apiPassword.isEmpty())
        form.addField(u"api_password"_s, apiPassword);
    form.addField(u"monitor_interface"_s, monitorInterface);
    return runRequest<RouterIdentity>(
        call(ApiRequest::postForm(kBase + u"update.php"_s, std::move(form))), &RouterIdentity::fromJson);
}

// Uses runCommand because the caller needs only success or an error, not a record.
QCoro::Task<CommandResult> RoutersApi::deleteRouter(const QString& routerId, const QString& secretCode) const
{
    MultipartForm form;
    form.addField(u"router_id"_s, routerId);
    form.addField(u"secret_code"_s, secretCode);
    return runCommand(call(ApiRequest::postForm(kBase + u"delete.php"_s, std::move(form))));
}

QCoro::Task<ApiResult<RouterLogs>> RoutersApi::routerLogs(const QString& routerId) const
{
    return runRequest<RouterLogs>(call(routerGet(u"logs.php"_s, routerId)), &RouterLogs::fromJson);
}

QCoro::Task<ApiResult<RouterValidation>> RoutersApi::validateRouterSettings(const QString& routerId) const
{
    return runRequest<RouterValidation>(
        call(routerGet(u"validate_settings.php"_s, routerId)), &RouterValidation::fromJson);
}

QCoro::Task<ApiResult<PppUserDetails>> RoutersApi::userDetails(
    const QString& routerId, const QString& id, const QString& username) const
{
    // The id is sent even when empty; only the user name is optional here.
    QList<std::pair<QString, QString>> query{{u"router_id"_s, routerId}, {u"id"_s, id}};
    if (!username.isEmpty())
        query.append({u"username"_s, username});
    return runRequest<PppUserDetails>(
        call(ApiRequest::get(u"orvex-api/reseller/user.php"_s, query)), &PppUserDetails::fromJson);
}

// Identifies the subscriber by router and user name alone, without the id that userDetails takes.
QCoro::Task<ApiResult<PppSessionStatus>> RoutersApi::userStatus(const QString& routerId, const QString& username) const
{
    return runRequest<PppSessionStatus>(call(ApiRequest::get(u"orvex-api/reseller/user_status.php"_s,
                                            {{u"router_id"_s, routerId}, {u"username"_s, username}})),
        &PppSessionStatus::fromJson);
}

QCoro::Task<ApiResult<JsonObject>> RoutersApi::agentAction(const QString& routerId, const QString& action,
    const QList<std::pair<QString, QString>>& data, AgentActionOptions options) const
{
    MultipartForm form;
    form.addField(u"router_id"_s, routerId);
    form.addField(u"action"_s, action);
    // Fields are added after router_id and action without a check for repeated names, so data
    // should not carry either of those two again.
    for (const auto& [name, value] : data)
        form.addField(name, value);
    // The router id is used twice: as a form field for the backend and to tie the request to that
    // router through forRouter.
    ApiRequest request = forRouter(ApiRequest::postForm(u"orvex-api/agent/action.php"_s, std::move(form)), routerId);
    // Zero or a negative duration leaves the request's time-out untouched.
    if (options.receiveTimeout.count() > 0)
        request.waitingUpTo(options.receiveTimeout);
    // Set only on the caller's word, since sending a command again could run it twice on the
    // router.
    if (options.idempotent)
        request.idempotent();
    // The request is moved into the call, so it must not be used after this line.
    return runAgentCall(call(std::move(request)));
}

} // namespace orvex
