#include "app/net/request_runner.h"

#include <QException>
#include <QRegularExpression>
#include <QThreadPool>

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

// A run of token characters long enough to be a session token or a key (letters and digits
// mixed): never put on screen.
bool looksLikeSecret(QStringView word)
{
    if (word.size() < 32)
        return false;
    bool letter = false, digit = false;
    for (const QChar c : word) {
        letter = letter || c.isLetter();
        digit = digit || c.isDigit();
    }
    return letter && digit;
}

// Takes the request's own secrets out of a text, and all that follows "Bearer ": the reply may
// quote the header it refused. A secret of a few characters goes only where it stands as a word,
// so that a short password does not cut up every message.
QString withoutSecrets(QString text, const QStringList& secrets)
{
    static const QRegularExpression bearer(QStringLiteral("\\bBearer\\s+\\S.*$"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
    text.replace(bearer, QStringLiteral("Bearer ") + QChar(0x2026));
    for (const QString& secret : secrets) {
        if (secret.isEmpty())
            continue;
        if (secret.size() >= 4) {
            text.replace(secret, QChar(0x2026));
            continue;
        }
        const QRegularExpression word(
            QStringLiteral("(?<![\\w])") + QRegularExpression::escape(secret) + QStringLiteral("(?![\\w])"));
        text.replace(word, QChar(0x2026));
    }
    return text;
}

// Text from a reply made fit for the error line: control characters become blanks, broken
// UTF-8 (the replacement character) goes, the request's secrets go, and secret-looking words
// become "…".
QString screenText(const QString& raw, const QStringList& secrets)
{
    const QString text = withoutSecrets(raw, secrets);
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        if (c == QChar::ReplacementCharacter)
            continue;
        out += (c.category() == QChar::Other_Control || c.category() == QChar::Other_Format) ? QChar(u' ') : c;
    }
    static const QRegularExpression words(QStringLiteral("[A-Za-z0-9._~+/=-]{32,}"));
    QString cleaned;
    qsizetype from = 0;
    for (auto it = words.globalMatch(out); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        if (!looksLikeSecret(m.capturedView()))
            continue;
        cleaned += QStringView(out).mid(from, m.capturedStart() - from);
        cleaned += QChar(0x2026);
        from = m.capturedEnd();
    }
    cleaned += QStringView(out).mid(from);
    return cleaned;
}

// A reply's own message for the error line, cut as error texts are (160 characters).
QString replyMessage(const QString& message, const QStringList& secrets)
{
    return cut(screenText(message, secrets), 160);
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

QString htmlErrorText(const std::optional<QString>& body, const QStringList& secrets)
{
    if (!body)
        return {};
    // Only the head of a page can reach 80 characters of text; a page of megabytes is not scanned whole.
    static const QRegularExpression scripts(QStringLiteral("<(script|style)\\b[^>]*>.*?(</\\1\\s*>|$)"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
    static const QRegularExpression tags(QStringLiteral("<[^>]+>"));
    static const QRegularExpression spaces(QStringLiteral("\\s+"));
    QString t = body->left(64 * 1024);
    t.replace(scripts, QStringLiteral(" "));
    t.replace(tags, QStringLiteral(" "));
    t = screenText(t, secrets);
    t.replace(spaces, QStringLiteral(" "));
    return cut(t.trimmed(), 80);
}

ApiError toApiError(const TransportError& e)
{
    using K = TransportError::Kind;
    // Ended by the client: its own text. Past the deadline the request may not have arrived,
    // so it counts as offline (a queued payment stays queued).
    if (e.final)
        return ApiError{0, e.message, e.kind == K::receiveTimeout, {}, {}};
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
                out.message = replyMessage(textOf(m).trimmed(), e.response->secrets);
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
    // JSON that is no object (an array, a cut-off reply) is never shown: it may hold anything,
    // a session token included. Pages and plain text give their text.
    const QByteArray head = response.body.left(64 * 1024).trimmed();
    const bool jsonLike = response.json.has_value() || head.startsWith('{') || head.startsWith('[');
    const QString text
        = jsonLike || response.body.isNull() ? QString() : htmlErrorText(QString::fromUtf8(head), response.secrets);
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
    e.message = message.isEmpty() ? requestFailedText(response.status) : replyMessage(message, response.secrets);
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
    e.message = replyMessage(textOf(member(*body, "message")).trimmed(), response.secrets);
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

void releaseInWorker(HttpResult&& result)
{
    // Moved into the task itself, so that the last owner is the worker's copy.
    auto doomed = std::make_shared<HttpResult>(std::move(result));
    dataWorkers().start([doomed = std::move(doomed)]() mutable { doomed.reset(); });
}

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
