#pragma once

#include "app/base/data_workers.h"
#include "app/base/json_read.h"
#include "app/net/api_request.h"
#include "app/net/api_result.h"

#include <QtConcurrent/QtConcurrentRun>

#include <QCoro/QCoroFuture>
#include <QCoro/QCoroTask>

#include <exception>
#include <functional>
#include <optional>
#include <type_traits>
#include <utility>

namespace orvex {

// The call a runner awaits: sends one request through the session's client.
using RequestCall = std::function<QCoro::Task<HttpResult>()>;

// The backend's envelope {status, message, data}.
template <typename T> struct ApiEnvelope
{
    QString status;
    QString message;
    std::optional<T> data;
};

template <typename T>
ApiEnvelope<T> parseEnvelope(
    const JsonObject& reply, const std::function<std::optional<T>(const JsonValue*)>& parseData)
{
    return {textOf(member(reply, "status")), textOf(member(reply, "message")), parseData(member(reply, "data"))};
}

template <typename T> bool isEnvelopeSuccess(const ApiEnvelope<T>& envelope)
{
    return envelope.status == QLatin1String("success");
}

// (blocked, account) from the reply's data object; empty texts when there is none.
std::pair<QString, QString> errorBlockedAndAccount(const JsonObject* body);
// The ApiError of a transport failure that the client's hooks passed on.
ApiError toApiError(const TransportError& error);
// An error's text trimmed and cut to 160 characters; "Unexpected error" when there is none.
QString exceptionText(const std::optional<QString>& text);
// A reply body as plain text: tags and runs of white space become one blank, cut to 80 characters.
// `secrets` (what the request carried: the session token, a typed password) and whatever follows
// "Bearer " never stay in it.
QString htmlErrorText(const std::optional<QString>& body, const QStringList& secrets = {});

namespace runner_detail {
// A reply's tree lives in the reply's arena; a JSON result is copied out so that it neither keeps
// the whole reply alive nor shares an allocator across threads.
template <typename T> T owned(T value)
{
    if constexpr (std::is_same_v<T, JsonObject>)
        return ownedCopy(value);
    else
        return value;
}
ApiError failureOfNonObject(const HttpResponse& response);
ApiError failureOfEnvelope(const HttpResponse& response, const QString& message, bool fillBlocked);
ApiError failureOfException(const std::exception& e);
CommandResult commandResultOf(const HttpResponse& response);
// Logs that a worker could not parse a reply, which is then parsed on the calling thread. Only
// the failure's own text is logged, never the reply.
void warnWorkerFailed(std::exception_ptr failure);
// Frees a large reply (its body and the arena of its tree) on a worker, not on the calling thread.
void releaseInWorker(HttpResult&& result);
} // namespace runner_detail

// The usual runner: success needs status "success" and a data object, which `parse` reads.
template <typename T> QCoro::Task<ApiResult<T>> runRequest(RequestCall call, std::function<T(const JsonObject&)> parse)
{
    try {
        const HttpResult result = co_await call();
        if (const auto* error = std::get_if<TransportError>(&result))
            co_return ApiFailure{toApiError(*error)};
        const HttpResponse& response = std::get<HttpResponse>(result);
        const JsonObject* body = response.object();
        if (!body)
            co_return ApiFailure{runner_detail::failureOfNonObject(response)};
        // The parser also runs on the data object of a failure reply.
        const ApiEnvelope<T> envelope = parseEnvelope<T>(*body, [&](const JsonValue* data) -> std::optional<T> {
            if (data && data->is_object())
                return runner_detail::owned<T>(parse(data->get_object()));
            return std::nullopt;
        });
        if (isEnvelopeSuccess(envelope) && envelope.data)
            co_return ApiSuccess<T>{*envelope.data};
        co_return ApiFailure{runner_detail::failureOfEnvelope(response, envelope.message, true)};
    } catch (const std::exception& e) {
        co_return ApiFailure{runner_detail::failureOfException(e)};
    }
}

// For endpoints whose reply data is not used: any object with status "success" succeeds.
QCoro::Task<CommandResult> runCommand(RequestCall call);

// A command that also needs a value from the reply data; `parse` must accept any object, the
// empty one included.
template <typename T>
QCoro::Task<ApiResult<T>> runCommandParsed(RequestCall call, std::function<T(const JsonObject&)> parse)
{
    try {
        const HttpResult result = co_await call();
        if (const auto* error = std::get_if<TransportError>(&result))
            co_return ApiFailure{toApiError(*error)};
        const HttpResponse& response = std::get<HttpResponse>(result);
        const CommandResult command = runner_detail::commandResultOf(response);
        if (command.isFailure())
            co_return ApiFailure{command.error()};
        const JsonObject* body = response.object();
        const JsonObject* data = body ? objectIfAny(*body, "data") : nullptr;
        co_return ApiSuccess<T>{runner_detail::owned<T>(parse(data ? *data : JsonObject()))};
    } catch (const std::exception& e) {
        co_return ApiFailure{runner_detail::failureOfException(e)};
    }
}

// runRequest for large replies: the data is parsed in a worker when `needsWorker` says so (on
// this thread again if the worker fails). Envelope failures leave blocked and account empty unless
// `fillBlocked` says otherwise.
template <typename T>
QCoro::Task<ApiResult<T>> runRequestIsolated(RequestCall call, std::function<bool(const JsonObject&)> needsWorker,
    std::function<T(const JsonObject&)> parseInline, std::function<T(const JsonObject&)> parseInWorker,
    bool fillBlocked = false)
{
    try {
        HttpResult result = co_await call();
        if (const auto* error = std::get_if<TransportError>(&result))
            co_return ApiFailure{toApiError(*error)};
        const HttpResponse& response = std::get<HttpResponse>(result);
        const JsonObject* body = response.object();
        if (!body)
            co_return ApiFailure{runner_detail::failureOfNonObject(response)};
        const QString status = textOf(member(*body, "status"));
        const QString message = textOf(member(*body, "message"));
        const JsonObject* data = objectIfAny(*body, "data");
        if (status != QLatin1String("success") || !data)
            co_return ApiFailure{runner_detail::failureOfEnvelope(response, message, fillBlocked)};
        if (needsWorker(*data)) {
            std::optional<T> parsed;
            try {
                // The worker reads the reply in place: nothing here touches it until the worker
                // is done, and the response outlives the wait. Awaited through a local (GCC 12
                // destroys temporaries of a co_await expression twice).
                QFuture<T> future
                    = QtConcurrent::run(&dataWorkers(), [parseInWorker, data] { return parseInWorker(*data); });
                parsed = co_await future;
            } catch (...) {
                runner_detail::warnWorkerFailed(std::current_exception());
            }
            if (parsed) {
                runner_detail::releaseInWorker(std::move(result));
                co_return ApiSuccess<T>{std::move(*parsed)};
            }
        }
        co_return ApiSuccess<T>{parseInline(*data)};
    } catch (const std::exception& e) {
        co_return ApiFailure{runner_detail::failureOfException(e)};
    }
}

} // namespace orvex
