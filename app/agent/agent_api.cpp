/*
 * Sends the agent tools' requests for one router and turns each reply into a typed result or a
 * failure. The info and subscriber reads go through runRequest with a parser from the records,
 * while commands are handed to RoutersApi over the same client. The backup download skips
 * runRequest because its reply is raw bytes, and leaves it to backupFileOf to tell the file from
 * an error.
 */
#include "app/agent/agent_api.h"

#include "app/base/json_read.h"

using namespace Qt::StringLiterals;

namespace orvex {

namespace {

const QString kBackupPath = u"orvex-api/agent/backup.php"_s;

// Downloads wait longer than other reads: the backend builds the whole file first.
constexpr std::chrono::milliseconds kBackupReceiveTimeout{120'000};

} // namespace

QCoro::Task<ApiResult<AgentInfo>> AgentApi::info(const QString& routerId) const
{
    return runRequest<AgentInfo>(
        call(forRouter(ApiRequest::get(u"orvex-api/agent/info.php"_s, {{u"router_id"_s, routerId}}), routerId)),
        &AgentInfo::fromJson);
}

QCoro::Task<ApiResult<JsonObject>> AgentApi::action(
    const QString& routerId, const QString& action, AgentFields data, AgentActionOptions options) const
{
    return RoutersApi(client()).agentAction(routerId, action, data, options);
}

QCoro::Task<ApiResult<QList<BackupSubscriber>>> AgentApi::backupSubscribers(const QString& routerId) const
{
    return runRequest<QList<BackupSubscriber>>(
        call(forRouter(ApiRequest::get(kBackupPath, {{u"router_id"_s, routerId}, {u"mode"_s, u"list"_s}}), routerId)),
        &parseBackupSubscribers);
}

QCoro::Task<ApiResult<QByteArray>> AgentApi::downloadBackup(
    const QString& routerId, const QString& fileName, const std::optional<QStringList>& names) const
{
    QList<std::pair<QString, QString>> query{{u"router_id"_s, routerId}, {u"filename"_s, fileName}};
    // No list leaves the parameter out, while an empty list still sends names with an empty value.
    // Two names a and b go out as "a,b".
    if (names)
        query.append({u"names"_s, names->join(u',')});
    ApiRequest request = forRouter(ApiRequest::get(kBackupPath, std::move(query)), routerId);
    request.waitingUpTo(kBackupReceiveTimeout);
    const RequestCall sending = call(std::move(request));
    // The wait and the sorting of the reply both sit inside the try, so a std::exception from
    // either reaches the caller as an ApiFailure.
    try {
        const HttpResult result = co_await sending();
        co_return backupFileOf(result);
    } catch (const std::exception& e) {
        co_return ApiFailure{runner_detail::failureOfException(e)};
    }
}

ApiResult<QByteArray> backupFileOf(const HttpResult& result)
{
    // This has to leave before the std::get below, which would throw on a transport error.
    if (const auto* error = std::get_if<TransportError>(&result))
        return ApiFailure{toApiError(*error)};
    const HttpResponse& response = std::get<HttpResponse>(result);
    // An envelope is the backend's answer about the file, never the file.
    if (const JsonObject* body = response.object(); body && member(*body, "status")) {
        const QString message = textOf(member(*body, "message")).trimmed();
        // Even a success envelope is a failure here, since no file came with it. With status 200
        // and a blank message the text becomes "Unexpected server response (HTTP 200)."
        if (response.status < 300 && textOf(member(*body, "status")) == u"success") {
            ApiError e;
            e.code = response.status;
            e.message = message.isEmpty() ? u"Unexpected server response (HTTP %1)."_s.arg(response.status) : message;
            return ApiFailure{e};
        }
        return ApiFailure{runner_detail::failureOfEnvelope(response, message, false)};
    }
    // A JSON object without a status member gets this far and can still be the file. The search
    // also matches a type with parameters, such as "text/html; charset=utf-8".
    const bool page = response.contentType.toLower().contains("text/html");
    if (response.status < 200 || response.status >= 300 || page)
        return ApiFailure{runner_detail::failureOfNonObject(response)};
    return ApiSuccess<QByteArray>{response.body};
}

} // namespace orvex
