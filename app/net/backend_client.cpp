#include "app/net/backend_client.h"

#include "app/base/clock.h"
#include "app/base/deployment.h"
#include "app/base/json_read.h"

#include <QFile>
#include <QHostInfo>
#include <QHttpMultiPart>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointer>
#include <QTimer>
#include <QUrlQuery>

#include <QCoro/QCoroNetworkReply>
#include <QCoro/QCoroTimer>

#include <cerrno>

namespace orvex {

namespace {

QString withSlash(QString url)
{
    if (!url.endsWith(QLatin1Char('/')))
        url += QLatin1Char('/');
    return url;
}

QString g_probeHost = QStringLiteral("one.one.one.one");

QHttpMultiPart* buildMultipart(const MultipartForm& form)
{
    auto* multi = new QHttpMultiPart(QHttpMultiPart::FormDataType);
    multi->setBoundary(form.boundary);
    for (const MultipartForm::Part& p : form.parts) {
        QHttpPart part;
        QByteArray disposition = "form-data; name=\"" + p.name.toUtf8() + '"';
        if (p.isFile)
            disposition += "; filename=\"" + p.fileName.toUtf8() + '"';
        part.setRawHeader("Content-Disposition", disposition);
        if (p.isFile && !p.contentType.isEmpty())
            part.setRawHeader("Content-Type", p.contentType);
        for (const auto& [k, v] : p.headers)
            part.setRawHeader(k, v);
        if (!p.isFile) {
            part.setBody(p.text.toUtf8());
        } else if (!p.filePath.isEmpty()) {
            QFile f(p.filePath);
            part.setBody(f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray());
        } else {
            part.setBody(p.data);
        }
        multi->append(part);
    }
    return multi;
}

// The one mapping from the network layer's errors to the transport-failure type.
TransportError mapNetworkError(QNetworkReply::NetworkError code, const QString& text)
{
    using K = TransportError::Kind;
    TransportError e;
    e.message = text;
    switch (code) {
    case QNetworkReply::ConnectionRefusedError:
        e = {K::connectionError, true, false, ECONNREFUSED, QStringLiteral("Connection refused"), text, {}};
        break;
    case QNetworkReply::HostNotFoundError:
        e = {K::connectionError, true, false, 0, QStringLiteral("Failed host lookup"), text, {}};
        break;
    case QNetworkReply::NetworkSessionFailedError:
    case QNetworkReply::TemporaryNetworkFailureError:
        e = {K::connectionError, true, false, ENETUNREACH, QStringLiteral("Network is unreachable"), text, {}};
        break;
    case QNetworkReply::RemoteHostClosedError:
        e = {K::connectionError, true, false, ECONNRESET, QStringLiteral("Connection closed"), text, {}};
        break;
    case QNetworkReply::UnknownNetworkError:
    case QNetworkReply::ProxyConnectionRefusedError:
    case QNetworkReply::ProxyConnectionClosedError:
    case QNetworkReply::ProxyNotFoundError:
        e = {K::connectionError, true, false, 0, text, text, {}};
        break;
    case QNetworkReply::TimeoutError:
    case QNetworkReply::ProxyTimeoutError:
        e.kind = K::connectionTimeout;
        break;
    case QNetworkReply::OperationCanceledError:
        e.kind = K::cancelled;
        break;
    case QNetworkReply::SslHandshakeFailedError:
        e.kind = K::badCertificate;
        break;
    case QNetworkReply::ProtocolFailure:
    case QNetworkReply::ProtocolUnknownError:
    case QNetworkReply::ProtocolInvalidOperationError:
        e.kind = K::unknown;
        e.protocolCause = true;
        break;
    default:
        e.kind = K::unknown;
        break;
    }
    return e;
}

HttpResponse responseOf(QNetworkReply& reply, const QByteArray& body)
{
    HttpResponse r;
    r.status = reply.attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    r.body = body;
    r.contentType = reply.header(QNetworkRequest::ContentTypeHeader).toByteArray();
    // JSON when it parses as JSON, whatever the content type says.
    if (!body.trimmed().isEmpty())
        r.json = parseJson(body);
    return r;
}

bool pathContains(const ApiRequest& r, const char* part)
{
    return r.path.contains(QLatin1String(part));
}

} // namespace

QNetworkAccessManager& sharedHttpClient()
{
    static QNetworkAccessManager* nam = [] {
        auto* m = new QNetworkAccessManager;
        m->setAutoDeleteReplies(false);
        return m;
    }();
    return *nam;
}

QString backendDefaultBaseUrl()
{
    return withSlash(deploymentSettings().backendBaseUrl);
}

const QList<int>& BackendClient::getRetryWaits()
{
    static const QList<int> waits{1, 2, 4, 8, 15};
    return waits;
}

const QList<int>& BackendClient::otherRetryWaits()
{
    static const QList<int> waits{1, 2, 4};
    return waits;
}

BackendClient::BackendClient(
    QString baseUrl, TokenGetter token, QNetworkAccessManager* network, std::shared_ptr<ClientContext> context)
    : m_baseUrl(withSlash(std::move(baseUrl))),
      m_token(std::move(token)),
      m_network(network),
      m_context(context ? std::move(context) : std::make_shared<ClientContext>())
{ }

std::shared_ptr<BackendClient> BackendClient::forToken(const QString& token, std::shared_ptr<ClientContext> context)
{
    return configure(
        std::nullopt, [token] { return token; }, nullptr, std::move(context));
}

std::shared_ptr<BackendClient> BackendClient::configure(const std::optional<QString>& baseUrl, TokenGetter token,
    QNetworkAccessManager* network, std::shared_ptr<ClientContext> context)
{
    return std::shared_ptr<BackendClient>(new BackendClient(baseUrl ? *baseUrl : backendDefaultBaseUrl(),
        std::move(token), network ? network : &sharedHttpClient(), std::move(context)));
}

void BackendClient::applyRequestHook(ApiRequest& r) const
{
    const QString token = m_token ? m_token() : QString();
    if (!token.isEmpty())
        r.setHeader("Authorization", "Bearer " + token.toUtf8());
    r.setHeader("X-Orvex-Fg", m_context->inBackground ? "0" : "1");
    // The panels' proxies belong to their system whatever the request says.
    if (pathContains(r, "orvex-api/earthlink/"))
        r.setHeader("X-Orvex-System", "earthlink");
    else if (pathContains(r, "orvex-api/sas4/"))
        r.setHeader("X-Orvex-System", "sas4");
    else if (!r.system.isEmpty() && r.system != QLatin1String("orvex"))
        r.setHeader("X-Orvex-System", r.system.toUtf8());
}

bool BackendClient::errorHookRetries(const ApiRequest& r, const TransportError& e) const
{
    using K = TransportError::Kind;
    const int retries = r.extras.retries;
    if (r.method == "GET") {
        if (e.kind == K::cancelled || e.kind == K::badCertificate)
            return false;
        // The first receive time-out of a read is retried, later ones are not.
        if (e.kind == K::receiveTimeout && retries >= 1)
            return false;
        return retries < getRetryWaits().size();
    }
    const bool retryable = isOfflineError(e) || (r.extras.idempotent && isRetryableError(e));
    return retryable && retries < otherRetryWaits().size();
}

QCoro::Task<HttpResult> BackendClient::send(ApiRequest request)
{
    const std::shared_ptr<BackendClient> self = shared_from_this();
    applyRequestHook(request);
    if (m_demo && m_context->demoMode && m_demo->handles(request)) {
        std::shared_ptr<DemoHook> demo = m_demo;
        co_return co_await demo->answer(request);
    }

    HttpResult result = co_await transport(request);
    const int retries = request.extras.retries;

    // Error hook.
    if (const auto* error = std::get_if<TransportError>(&result)) {
        if (!errorHookRetries(request, *error))
            co_return result;
        const QList<int>& waits = request.method == "GET" ? getRetryWaits() : otherRetryWaits();
        request.extras.retries = retries + 1;
        co_await delay(std::chrono::seconds(waits[retries]));
        if (auto* form = std::get_if<MultipartForm>(&request.body))
            *form = cloneMultipartBody(*form);
        co_return co_await send(std::move(request));
    }

    // Response hook.
    const HttpResponse& response = std::get<HttpResponse>(result);
    if (request.method == "GET" && response.status >= 502 && response.status <= 504
        && retries < getRetryWaits().size()) {
        request.extras.retries = retries + 1;
        co_await delay(std::chrono::seconds(getRetryWaits()[retries]));
        co_return co_await send(std::move(request));
    }
    if (response.status == 403) {
        if (const JsonObject* body = response.object()) {
            if (const JsonObject* data = objectIfAny(*body, "data")) {
                const QString blocked = textOf(member(*data, "blocked"));
                if (blocked == QLatin1String("el_not_bound") && m_context->onEarthlinkNotBound)
                    m_context->onEarthlinkNotBound();
                else if (blocked == QLatin1String("s4_not_bound") && m_context->onSas4NotBound)
                    m_context->onSas4NotBound();
            }
        }
    }
    co_return result;
}

QCoro::Task<HttpResult> BackendClient::transport(ApiRequest r)
{
    QUrl url(m_baseUrl + r.path);
    if (!r.query.isEmpty()) {
        QUrlQuery q;
        for (const auto& [k, v] : r.query)
            q.addQueryItem(QString(k).replace(QLatin1Char('+'), QStringLiteral("%2B")),
                QString(v).replace(QLatin1Char('+'), QStringLiteral("%2B")));
        url.setQuery(q);
    }
    QNetworkRequest nr(url);
    nr.setRawHeader("Accept", "application/json");
    nr.setRawHeader("Connection", "keep-alive");
    nr.setHeader(QNetworkRequest::UserAgentHeader, QByteArray("OrvexPro/1.1.0 (Qt)"));
    for (const auto& [k, v] : r.headers)
        nr.setRawHeader(k, v);

    QNetworkReply* raw = nullptr;
    if (const auto* json = std::get_if<JsonObject>(&r.body)) {
        nr.setHeader(QNetworkRequest::ContentTypeHeader, QByteArray("application/json"));
        raw = m_network->sendCustomRequest(nr, r.method, writeJson(*json));
    } else if (const auto* form = std::get_if<MultipartForm>(&r.body)) {
        QHttpMultiPart* multi = buildMultipart(*form);
        raw = m_network->sendCustomRequest(nr, r.method, multi);
        multi->setParent(raw);
    } else {
        raw = m_network->sendCustomRequest(nr, r.method);
    }
    std::unique_ptr<QNetworkReply> reply(raw);

    // Connect, send and receive time-outs are told apart: one timer per phase.
    using K = TransportError::Kind;
    std::optional<K> timedOut;
    QTimer connectTimer, sendTimer, receiveTimer;
    for (QTimer* t : {&connectTimer, &sendTimer, &receiveTimer})
        t->setSingleShot(true);
    setTimerInterval(connectTimer, m_timeouts.connect);
    setTimerInterval(sendTimer, m_timeouts.send);
    setTimerInterval(receiveTimer, m_timeouts.receive);
    const auto fail = [&](K kind) {
        timedOut = kind;
        reply->abort();
    };
    QObject::connect(&connectTimer, &QTimer::timeout, reply.get(), [&] { fail(K::connectionTimeout); });
    QObject::connect(&sendTimer, &QTimer::timeout, reply.get(), [&] { fail(K::sendTimeout); });
    QObject::connect(&receiveTimer, &QTimer::timeout, reply.get(), [&] { fail(K::receiveTimeout); });
    bool connected = false;
    const auto markConnected = [&] {
        if (connected)
            return;
        connected = true;
        connectTimer.stop();
        sendTimer.start();
    };
    const auto receiving = [&] {
        markConnected();
        sendTimer.stop();
        receiveTimer.start();
    };
    QObject::connect(reply.get(), &QNetworkReply::uploadProgress, &sendTimer, [&](qint64 sent, qint64) {
        if (sent > 0) {
            markConnected();
            if (sendTimer.isActive())
                sendTimer.start();
        }
    });
    QObject::connect(reply.get(), &QNetworkReply::requestSent, &receiveTimer, receiving);
    QObject::connect(reply.get(), &QNetworkReply::metaDataChanged, &receiveTimer, receiving);
    QObject::connect(reply.get(), &QNetworkReply::downloadProgress, &receiveTimer, receiving);
    connectTimer.start();

    if (!reply->isFinished())
        co_await qCoro(reply.get()).waitForFinished();
    for (QTimer* t : {&connectTimer, &sendTimer, &receiveTimer})
        t->stop();

    const QByteArray body = reply->isOpen() ? reply->readAll() : QByteArray();
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (timedOut) {
        TransportError e;
        e.kind = *timedOut;
        e.message = *timedOut == K::connectionTimeout ? QStringLiteral("Connection timed out")
            : *timedOut == K::sendTimeout             ? QStringLiteral("Send timed out")
                                                      : QStringLiteral("Receive timed out");
        qDebug("backend: %s %s: %s", r.method.constData(), qPrintable(r.path), qPrintable(e.message));
        // The pool would hand the retry the same stuck handshake; start it afresh.
        if (e.kind == K::connectionTimeout)
            m_network->clearConnectionCache();
        co_return e;
    }
    // Errors below 200 are the transport's (connection, proxy); the others are HTTP statuses,
    // which arrive as responses.
    const int code = int(reply->error());
    if (status > 0 && (code == 0 || code >= 200))
        co_return responseOf(*reply, body);
    TransportError e = mapNetworkError(reply->error(), reply->errorString());
    if (status > 0)
        e.response = responseOf(*reply, body);
    qDebug("backend: %s %s: transport failure %d", r.method.constData(), qPrintable(r.path), int(reply->error()));
    co_return e;
}

void setProbeHost(const QString& host)
{
    g_probeHost = host;
}

QCoro::Task<bool> probeInternet()
{
    const QString host = g_probeHost;
    auto result = std::make_shared<std::optional<bool>>();
    // Awaited while running: it is restarted to fire at once when the lookup or the limit ends.
    QTimer finished;
    finished.setSingleShot(true);
    finished.start(std::chrono::hours(24));
    QTimer limit;
    limit.setSingleShot(true);
    setTimerInterval(limit, std::chrono::seconds(4));
    QObject::connect(&limit, &QTimer::timeout, &finished, [&finished, result] {
        if (!*result)
            *result = false;
        finished.start(0);
    });
    QHostInfo::lookupHost(host, &finished, [&finished, result](const QHostInfo& info) {
        if (*result)
            return;
        bool ok = false;
        for (const QHostAddress& a : info.addresses())
            ok = ok || !a.isNull();
        *result = info.error() == QHostInfo::NoError && ok;
        finished.start(0);
    });
    limit.start();
    co_await finished;
    co_return result->value_or(false);
}

} // namespace orvex
