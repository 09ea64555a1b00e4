#include "app/net/backend_client.h"

#include "app/net/http_transport.h"

#include "app/base/clock.h"
#include "app/base/data_workers.h"
#include "app/base/deployment.h"
#include "app/base/endable_wait.h"
#include "app/base/json_read.h"

#include <QCoreApplication>
#include <QFile>
#include <QHostInfo>
#include <QHttpMultiPart>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointer>
#include <QSet>
#include <QTimer>
#include <QUrlQuery>

#include <QtConcurrent/QtConcurrentRun>

#include <QCoro/QCoroFuture>
#include <QCoro/QCoroNetworkReply>
#include <QCoro/QCoroTimer>

#include <coroutine>
#include <utility>

namespace orvex {

namespace {

QString withSlash(QString url)
{
    if (!url.endsWith(QLatin1Char('/')))
        url += QLatin1Char('/');
    return url;
}

QString g_probeHost = QStringLiteral("one.one.one.one");

// The replies still awaited (UI thread).
QSet<QNetworkReply*>& inFlightReplies()
{
    static QSet<QNetworkReply*> replies;
    return replies;
}

class RetryWait;
// The waits before a retry still running (UI thread).
QSet<RetryWait*>& retryWaits()
{
    static QSet<RetryWait*> waits;
    return waits;
}

// A suspended call holds its client and its callers' frames: if nothing ever resumed it, all of
// them would stay allocated for ever. The end of the run ends every call still waiting.
void endCallsWithTheRun()
{
    static const bool registered = (qAddPostRoutine(abortAllRequests), true);
    Q_UNUSED(registered);
}

// The wait before a retry; abortAllRequests ends it at once, and the call then gives up with the
// failure it had. The wait stays in the awaiting frame; what is awaited is `ended()`, a pointer.
class RetryWait
{
public:
    explicit RetryWait(std::chrono::milliseconds logical) : m_logical(logical) { }
    RetryWait(const RetryWait&) = delete;
    RetryWait& operator=(const RetryWait&) = delete;
    ~RetryWait() { retryWaits().remove(this); }

    struct Ended
    {
        RetryWait* wait;
        bool await_ready() const noexcept { return false; }
        void await_suspend(std::coroutine_handle<> waiting) { wait->start(waiting); }
        // True when the wait ran its course; false when it was ended early.
        bool await_resume() const noexcept { return !wait->m_endedEarly; }
    };
    Ended ended() { return {this}; }

    void endEarly()
    {
        m_endedEarly = true;
        resume();
    }

private:
    void start(std::coroutine_handle<> waiting)
    {
        m_waiting = waiting;
        appClock().noteWait(m_logical);
        m_timer.setSingleShot(true);
        QObject::connect(&m_timer, &QTimer::timeout, &m_timer, [this] { resume(); });
        m_timer.start(appClock().realDuration(m_logical));
        retryWaits().insert(this);
    }
    void resume()
    {
        m_timer.stop();
        retryWaits().remove(this);
        // The frame holding this wait may end inside resume(): nothing is touched after it.
        if (auto waiting = std::exchange(m_waiting, {}))
            waiting.resume();
    }

    std::chrono::milliseconds m_logical;
    QTimer m_timer;
    std::coroutine_handle<> m_waiting;
    bool m_endedEarly = false;
};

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

// Whether a body may be JSON: its first non-blank byte opens an object or an array. Pages and
// plain text are not handed to the parser at all.
bool mayBeJson(const QByteArray& body)
{
    for (const char c : body) {
        if (c == ' ' || c == '\t' || c == '\r' || c == '\n')
            continue;
        return c == '{' || c == '[';
    }
    return false;
}

// The response without its JSON; `parseBody` adds that.
// What a request carried that its reply's texts must not show: the bearer token and the values
// of password and passphrase fields.
QStringList secretsOf(const ApiRequest& request)
{
    QStringList secrets;
    const QByteArray authorization = request.header("Authorization");
    if (authorization.startsWith("Bearer "))
        secrets << QString::fromUtf8(authorization.mid(7));
    // A key's passphrase is a password too ("key_pass", "passphrase").
    const auto isPasswordName = [](QStringView name) {
        return name.contains(u"password", Qt::CaseInsensitive) || name.contains(u"passphrase", Qt::CaseInsensitive)
            || name.compare(u"key_pass", Qt::CaseInsensitive) == 0;
    };
    if (const auto* json = std::get_if<JsonObject>(&request.body)) {
        for (const auto& m : *json)
            if (m.value().is_string() && isPasswordName(toQString(m.key())))
                secrets << textOf(&m.value());
    } else if (const auto* form = std::get_if<MultipartForm>(&request.body)) {
        for (const MultipartForm::Part& part : form->parts)
            if (!part.isFile && isPasswordName(part.name))
                secrets << part.text;
    }
    secrets.removeAll(QString());
    return secrets;
}

HttpResponse responseOf(
    QNetworkReply& reply, const QByteArray& body, const ApiRequest& request, const QStringList& moreSecrets)
{
    HttpResponse r;
    r.status = reply.attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    r.body = body;
    r.contentType = reply.header(QNetworkRequest::ContentTypeHeader).toByteArray();
    r.secrets = secretsOf(request) + moreSecrets;
    r.secrets.removeDuplicates();
    return r;
}

void logExchange(const HttpExchange& x, const ApiRequest& r, const QString& what)
{
    if (x.logPath)
        qDebug("%s: %s %s: %s", x.logTag.constData(), r.method.constData(), qPrintable(r.path), qPrintable(what));
    else
        qDebug("%s: %s: %s", x.logTag.constData(), r.method.constData(), qPrintable(what));
}

// JSON when it parses as JSON, whatever the content type says; big bodies in a worker. The tree
// lives in an arena of its own that goes with the response.
QCoro::Task<HttpResponse> parseBody(HttpResponse r)
{
    if (!mayBeJson(r.body))
        co_return r;
    if (r.body.size() < BackendClient::kWorkerParseBytes) {
        r.json = parseJsonInArena(r.body);
        co_return r;
    }
    // The tree comes back through a holder and is moved out of it: the future's result would be
    // copied, a deep copy of megabytes on this thread.
    const auto parsed = std::make_shared<std::optional<JsonValue>>();
    QFuture<void> parsing
        = QtConcurrent::run(&dataWorkers(), [parsed, body = r.body] { *parsed = parseJsonInArena(body); });
    co_await parsing;
    if (*parsed)
        r.json.emplace(std::move(**parsed));
    co_return r;
}

bool sameOrigin(const QUrl& a, const QUrl& b)
{
    return a.scheme().compare(b.scheme(), Qt::CaseInsensitive) == 0
        && a.host().compare(b.host(), Qt::CaseInsensitive) == 0
        && a.port(a.scheme() == QLatin1String("https") ? 443 : 80)
        == b.port(b.scheme() == QLatin1String("https") ? 443 : 80);
}

TransportError finalError(const QString& message)
{
    TransportError e;
    e.kind = TransportError::Kind::badResponse;
    e.message = message;
    e.final = true;
    return e;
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

QByteArray programUserAgent()
{
    const QString version = QCoreApplication::applicationVersion();
    return QByteArrayLiteral("Orvex Pro") + (version.isEmpty() ? QByteArray() : '/' + version.toUtf8());
}

QNetworkReply* startPlainGet(const QUrl& url)
{
    QNetworkRequest request(url);
    request.setHeader(QNetworkRequest::UserAgentHeader, programUserAgent());
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    request.setTransferTimeout(30000);
    QNetworkReply* reply = sharedHttpClient().get(request);
    inFlightReplies().insert(reply);
    QObject::connect(reply, &QObject::destroyed, [reply] { inFlightReplies().remove(reply); });
    QObject::connect(reply, &QNetworkReply::finished, [reply] { inFlightReplies().remove(reply); });
    return reply;
}

void abortAllRequests()
{
    const QSet<QNetworkReply*> replies = inFlightReplies();
    for (QNetworkReply* reply : replies)
        if (inFlightReplies().contains(reply))
            reply->abort();
    const QSet<RetryWait*> waits = retryWaits();
    for (RetryWait* wait : waits)
        if (retryWaits().contains(wait))
            wait->endEarly();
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

bool BackendClient::isUsableToken(const QString& token)
{
    if (token.isEmpty() || token.size() > 4096)
        return false;
    for (const QChar c : token)
        if (c.unicode() <= 0x20 || c.unicode() >= 0x7f)
            return false;
    return true;
}

void BackendClient::applyRequestHook(ApiRequest& r) const
{
    const QString token = m_token ? m_token() : QString();
    // A token that could split the header is never sent.
    if (isUsableToken(token))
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
    if (e.final || !r.extras.retry)
        return false;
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
    endCallsWithTheRun();
    applyRequestHook(request);
    // The demo hook runs last, after the system header is set.
    if (m_context->demoMode) {
        std::shared_ptr<DemoHook> demo = m_demo ? m_demo : m_context->demoHook;
        if (demo && demo->handles(request)) {
            auto answering = demo->answer(request);
            co_return co_await answering;
        }
    }

    HttpResult result = co_await transport(request);
    const int retries = request.extras.retries;

    // Error hook.
    if (const auto* error = std::get_if<TransportError>(&result)) {
        if (!errorHookRetries(request, *error))
            co_return result;
        const QList<int>& waits = request.method == "GET" ? getRetryWaits() : otherRetryWaits();
        request.extras.retries = retries + 1;
        RetryWait wait{std::chrono::seconds(waits[retries])};
        auto waited = wait.ended();
        if (!co_await waited)
            co_return result;
        if (auto* form = std::get_if<MultipartForm>(&request.body))
            *form = cloneMultipartBody(*form);
        co_return co_await send(std::move(request));
    }

    // Response hook.
    const HttpResponse& response = std::get<HttpResponse>(result);
    if (request.method == "GET" && request.extras.retry && response.status >= 502 && response.status <= 504
        && retries < getRetryWaits().size()) {
        request.extras.retries = retries + 1;
        RetryWait wait{std::chrono::seconds(getRetryWaits()[retries])};
        auto waited = wait.ended();
        if (!co_await waited)
            co_return result;
        co_return co_await send(std::move(request));
    }
    if (response.status == 401 && m_context->onTokenRefused) {
        const QByteArray authorization = request.header("Authorization");
        if (authorization.startsWith("Bearer ")) {
            const JsonObject* body = response.object();
            m_context->onTokenRefused(
                QString::fromUtf8(authorization.mid(7)), body ? textOf(member(*body, "message")) : QString());
        }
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
    HttpExchange exchange;
    exchange.baseUrl = m_baseUrl;
    exchange.connectTimeout = m_timeouts.connect;
    exchange.sendTimeout = m_timeouts.send;
    exchange.receiveTimeout = m_timeouts.receive;
    exchange.totalTimeout = m_timeouts.total;
    exchange.defaultHeaders
        = {{"Accept", "application/json"}, {"Connection", "keep-alive"}, {"User-Agent", "OrvexPro/1.1.0 (Qt)"}};
    co_return co_await sendHttp(*m_network, std::move(exchange), std::move(r));
}

QCoro::Task<bool> waitBeforeRepeat(std::chrono::milliseconds logical)
{
    endCallsWithTheRun();
    RetryWait wait{logical};
    auto waited = wait.ended();
    co_return co_await waited;
}

QCoro::Task<HttpResult> sendHttp(QNetworkAccessManager& network, HttpExchange x, ApiRequest r)
{
    endCallsWithTheRun();
    QUrl url(x.baseUrl + r.path);
    if (!r.query.isEmpty()) {
        QUrlQuery q;
        for (const auto& [k, v] : r.query)
            q.addQueryItem(QString(k).replace(QLatin1Char('+'), QStringLiteral("%2B")),
                QString(v).replace(QLatin1Char('+'), QStringLiteral("%2B")));
        url.setQuery(q);
    }
    QNetworkRequest nr(url);
    // Redirects are checked one by one: the password and the token never go to another origin.
    nr.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
        x.followRedirects ? QNetworkRequest::UserVerifiedRedirectPolicy : QNetworkRequest::ManualRedirectPolicy);
    for (const auto& [k, v] : x.defaultHeaders)
        nr.setRawHeader(k, v);
    for (const auto& [k, v] : r.headers)
        nr.setRawHeader(k, v);

    QNetworkReply* raw = nullptr;
    if (x.hasRawBody) {
        nr.setHeader(QNetworkRequest::ContentTypeHeader, x.rawContentType);
        // An empty upload never reports itself sent, so its wait for the answer would count as a
        // connect time-out: an empty body goes as none.
        if (x.rawBody.isEmpty()) {
            nr.setHeader(QNetworkRequest::ContentLengthHeader, 0);
            raw = network.sendCustomRequest(nr, r.method);
        } else {
            raw = network.sendCustomRequest(nr, r.method, x.rawBody);
        }
    } else if (const auto* json = std::get_if<JsonObject>(&r.body)) {
        nr.setHeader(QNetworkRequest::ContentTypeHeader, QByteArray("application/json"));
        raw = network.sendCustomRequest(nr, r.method, writeJson(*json));
    } else if (const auto* written = std::get_if<WrittenJson>(&r.body)) {
        nr.setHeader(QNetworkRequest::ContentTypeHeader, QByteArray("application/json"));
        raw = network.sendCustomRequest(nr, r.method, written->bytes);
    } else if (const auto* form = std::get_if<MultipartForm>(&r.body)) {
        QHttpMultiPart* multi = buildMultipart(*form);
        raw = network.sendCustomRequest(nr, r.method, multi);
        multi->setParent(raw);
    } else {
        raw = network.sendCustomRequest(nr, r.method);
    }
    std::unique_ptr<QNetworkReply> reply(raw);
    // A bounded read buffer makes the network thread stop reading when the body is not taken, so an
    // endless reply is counted here as it streams instead of piling up behind the queued signals.
    reply->setReadBufferSize(BackendClient::kReadBufferBytes);

    // Connect, send and receive time-outs are told apart: one timer per phase.
    using K = TransportError::Kind;
    std::optional<K> timedOut;
    std::optional<TransportError> refused; // ended here: a redirect elsewhere, a body too big, the deadline
    QTimer connectTimer, sendTimer, receiveTimer, deadline;
    for (QTimer* t : {&connectTimer, &sendTimer, &receiveTimer, &deadline})
        t->setSingleShot(true);
    setTimerInterval(connectTimer, x.connectTimeout);
    const bool sendLimited = x.sendTimeout.count() > 0;
    if (sendLimited)
        setTimerInterval(sendTimer, x.sendTimeout);
    const auto longWait = r.extras.receiveTimeout;
    setTimerInterval(receiveTimer, longWait.count() > 0 ? longWait : x.receiveTimeout);
    setTimerInterval(
        deadline, longWait.count() > 0 ? std::max(x.totalTimeout, longWait + x.sendTimeout) : x.totalTimeout);
    // The first end wins; the reply is aborted once.
    const auto fail = [&](K kind) {
        if (timedOut || refused)
            return;
        timedOut = kind;
        reply->abort();
    };
    const auto refuse = [&](const QString& message) {
        if (timedOut || refused)
            return;
        refused = finalError(message);
        reply->abort();
    };
    QObject::connect(&connectTimer, &QTimer::timeout, reply.get(), [&] { fail(K::connectionTimeout); });
    QObject::connect(&sendTimer, &QTimer::timeout, reply.get(), [&] { fail(K::sendTimeout); });
    QObject::connect(&receiveTimer, &QTimer::timeout, reply.get(), [&] { fail(K::receiveTimeout); });
    QObject::connect(&deadline, &QTimer::timeout, reply.get(), [&] {
        refuse(QStringLiteral("The server took too long to answer."));
        if (refused)
            refused->kind = K::receiveTimeout;
    });
    QObject::connect(reply.get(), &QNetworkReply::redirected, reply.get(), [&](const QUrl& target) {
        if (sameOrigin(url, reply->url().resolved(target)))
            emit reply->redirectAllowed();
        else
            refuse(QStringLiteral("The server sent the request on to another address; it was not followed."));
    });
    QObject::connect(reply.get(), &QNetworkReply::downloadProgress, reply.get(), [&](qint64 received, qint64 total) {
        if (received > BackendClient::kMaxBodyBytes || total > BackendClient::kMaxBodyBytes)
            refuse(QStringLiteral("The server's reply is too large."));
    });
    bool connected = false;
    const auto markConnected = [&] {
        if (connected)
            return;
        connected = true;
        connectTimer.stop();
        if (sendLimited)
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
    deadline.start();

    // The body is taken as it arrives, a chunk at a time, so that a reply of megabytes is not
    // copied in one piece when it ends.
    QByteArray received;
    QObject::connect(reply.get(), &QIODevice::readyRead, reply.get(), [&] {
        if (timedOut || refused)
            return;
        if (received.isEmpty()) {
            const qint64 announced = reply->header(QNetworkRequest::ContentLengthHeader).toLongLong();
            // Reserved only: the pages come as the reads fill them, a few at a time, which holds the
            // thread less than handing over a large body's pages at once.
            if (announced > 0 && announced <= BackendClient::kMaxBodyBytes)
                received.reserve(announced);
        }
        // Read straight into the body: no chunk of its own to allocate and copy again.
        const qint64 available = reply->bytesAvailable();
        if (available <= 0)
            return;
        const qsizetype used = received.size();
        received.resize(used + available);
        received.resize(used + std::max<qint64>(0, reply->read(received.data() + used, available)));
        if (received.size() > BackendClient::kMaxBodyBytes) {
            refuse(QStringLiteral("The server's reply is too large."));
            received = QByteArray(); // give the memory back now, not when the reply ends
        }
    });
    if (!reply->isFinished()) {
        inFlightReplies().insert(reply.get());
        QObject::connect(reply.get(), &QObject::destroyed, [key = reply.get()] { inFlightReplies().remove(key); });
        co_await qCoro(reply.get()).waitForFinished();
        inFlightReplies().remove(reply.get());
    }
    for (QTimer* t : {&connectTimer, &sendTimer, &receiveTimer, &deadline})
        t->stop();

    if (refused) {
        logExchange(x, r, refused->message);
        co_return *refused;
    }
    if (reply->isOpen())
        received += reply->readAll();
    const QByteArray body = std::move(received);
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (x.capturedHeaders)
        for (const QByteArray& name : x.captureHeaders)
            if (reply->hasRawHeader(name))
                x.capturedHeaders->append({name, reply->rawHeader(name)});
    if (timedOut) {
        TransportError e;
        e.kind = *timedOut;
        e.message = *timedOut == K::connectionTimeout ? QStringLiteral("Connection timed out")
            : *timedOut == K::sendTimeout             ? QStringLiteral("Send timed out")
                                                      : QStringLiteral("Receive timed out");
        logExchange(x, r, e.message);
        // The pool would hand the retry the same stuck handshake; start it afresh.
        if (e.kind == K::connectionTimeout)
            network.clearConnectionCache();
        co_return e;
    }
    // Errors below 200 are the transport's (connection, proxy); the others are HTTP statuses,
    // which arrive as responses.
    const int code = int(reply->error());
    if (status > 0 && (code == 0 || code >= 200)) {
        auto parsing = parseBody(responseOf(*reply, body, r, x.secrets));
        co_return co_await parsing;
    }
    TransportError e = mapNetworkError(reply->error(), reply->errorString());
    if (status > 0) {
        auto parsing = parseBody(responseOf(*reply, body, r, x.secrets));
        e.response = co_await parsing;
    }
    logExchange(x, r, QStringLiteral("transport failure %1").arg(int(reply->error())));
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
    // Ended by `finished`, or by the end of the run: a look-up still out then keeps no frame.
    EndableWait done;
    // Restarted to fire at once when the lookup or the limit ends; the wait ends from its timeout.
    QTimer finished;
    QObject::connect(&finished, &QTimer::timeout, &finished, [&done] { done.finish(); });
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
    if (!co_await done)
        co_return false;
    co_return result->value_or(false);
}

} // namespace orvex
