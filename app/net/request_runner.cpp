#include "app/net/request_runner.h"

#include <QException>
#include <QRegularExpression>

namespace orvex {

const ApiError& ApiError::transportFailure()
{
    static const ApiError error{0, QStringLiteral("Could not connect to network"), true, {}, {}};
    return error;
}

std::pair<QString, QString> errorBlockedAndAccount(const JsonObject* body)
{
    if (!body)
        return {};
    const JsonObject* data = objectIfAny(*body, "data");
    if (!data)
        return {};
    return {textOf(member(*data, "blocked")), textOf(member(*data, "account"))};
}

namespace {
QString cut(const QString& text, qsizetype limit)
{
    return text.size() <= limit ? text : text.left(limit) + QChar(0x2026);
}

QString requestFailedText(int status)
{
    return QStringLiteral("Request failed (HTTP %1).").arg(status);
}
} // namespace

QString exceptionText(const std::optional<QString>& text)
{
    if (!text)
        return QStringLiteral("Unexpected error");
    const QString t = text->trimmed();
    if (t.isEmpty())
        return QStringLiteral("Unexpected error");
    return cut(t, 160);
}

QString htmlErrorText(const std::optional<QString>& body)
{
    if (!body)
        return {};
    static const QRegularExpression tags(QStringLiteral("<[^>]+>"));
    static const QRegularExpression spaces(QStringLiteral("\\s+"));
    QString t = *body;
    t.replace(tags, QStringLiteral(" "));
    t.replace(spaces, QStringLiteral(" "));
    return cut(t.trimmed(), 80);
}

ApiError toApiError(const TransportError& e)
{
    using K = TransportError::Kind;
    if (e.socketCause)
        return ApiError::transportFailure();
    if (e.kind == K::connectionTimeout || e.kind == K::receiveTimeout || e.kind == K::sendTimeout
        || e.kind == K::connectionError)
        return ApiError::transportFailure();
    ApiError out;
    out.code = e.response ? e.response->status : 0;
    if (e.response)
        if (const JsonObject* body = e.response->object())
            if (const JsonValue* m = member(*body, "message"))
                out.message = textOf(m).trimmed();
    if (out.message.isEmpty()) {
        if (out.code <= 0)
            out.message = !e.message.isEmpty() ? e.message : exceptionText(e.osMessage);
        else
            out.message = QStringLiteral("HTTP %1").arg(out.code);
    }
    return out;
}

namespace runner_detail {

ApiError failureOfNonObject(const HttpResponse& response)
{
    const QString text = htmlErrorText(response.body.isNull() ? std::nullopt : std::optional(response.text()));
    ApiError e;
    e.code = response.status;
    e.message = text.isEmpty() ? QStringLiteral("Unexpected server response (HTTP %1).").arg(e.code)
                               : QStringLiteral("Unexpected server response (HTTP %1): ").arg(e.code) + text;
    return e;
}

ApiError failureOfEnvelope(const HttpResponse& response, const QString& message, bool fillBlocked)
{
    ApiError e;
    e.code = response.status;
    e.message = message.isEmpty() ? requestFailedText(response.status) : message;
    if (fillBlocked)
        std::tie(e.blocked, e.account) = errorBlockedAndAccount(response.object());
    return e;
}

ApiError failureOfException(const std::exception& ex)
{
    ApiError e;
    e.message = QString::fromUtf8(ex.what());
    return e;
}

CommandResult commandResultOf(const HttpResponse& response)
{
    const int code = response.status;
    const bool offline = code >= 500 || code == 0;
    const JsonObject* body = response.object();
    if (!body) {
        ApiError e;
        e.code = code;
        e.message = QStringLiteral("Unexpected server response.");
        e.offline = offline;
        return ApiFailure{e};
    }
    if (textOf(member(*body, "status")) == QLatin1String("success"))
        return ApiSuccess<NoValue>{};
    ApiError e;
    e.code = code;
    e.message = textOf(member(*body, "message")).trimmed();
    if (e.message.isEmpty())
        e.message = requestFailedText(code);
    e.offline = offline;
    std::tie(e.blocked, e.account) = errorBlockedAndAccount(body);
    return ApiFailure{e};
}

namespace {
// The text of a failure; a worker's exception arrives wrapped by QtConcurrent.
QString failureText(const std::exception_ptr& failure)
{
    try {
        std::rethrow_exception(failure);
    } catch (const QUnhandledException& e) {
        return e.exception() ? failureText(e.exception()) : QStringLiteral("unknown exception");
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return QStringLiteral("unknown exception");
    }
}
} // namespace

void warnWorkerFailed(std::exception_ptr failure)
{
    qWarning(
        "request runner: a worker could not parse a reply (%s); parsing it here", qPrintable(failureText(failure)));
}

} // namespace runner_detail

QCoro::Task<CommandResult> runCommand(RequestCall call)
{
    try {
        const HttpResult result = co_await call();
        if (const auto* error = std::get_if<TransportError>(&result))
            co_return ApiFailure{toApiError(*error)};
        co_return runner_detail::commandResultOf(std::get<HttpResponse>(result));
    } catch (const std::exception& e) {
        co_return ApiFailure{runner_detail::failureOfException(e)};
    }
}

} // namespace orvex
