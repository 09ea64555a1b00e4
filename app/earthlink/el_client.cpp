/*
 * Sends the reseller's requests to EarthLink and turns each answer into a JSON value or a thrown
 * EarthlinkError. The get and post helpers build an ElRequest and pass it to send, which adds the
 * token, repeats what may be repeated and handles a refused session. Below it, exchange lets the
 * demo hook answer or has rewrite choose between EarthLink, the proxy and the relay, and transport
 * performs the single HTTP exchange. Requests in flight share the token and the relay window, so
 * either may change while one of them waits. Sign-in uses exchange directly, without the repeats
 * and the session handling of send.
 */
#include "app/earthlink/el_client.h"

#include "app/base/clock.h"
#include "app/base/deployment.h"
#include "app/base/json_read.h"
#include "app/earthlink/el_texts.h"
#include "app/net/backend_client.h"
#include "app/net/http_transport.h"

#include <QUrl>

namespace orvex {

namespace {

// Ten minutes, counted from the direct failure that opened the window.
constexpr qint64 kRelayWindowMs = 600'000;

// The paths joined to a base here have no leading slash, so the base must end in one. An empty
// base stays empty.
QString withSlash(QString url)
{
    if (!url.isEmpty() && !url.endsWith(u'/'))
        url += u'/';
    return url;
}

// Also encodes the characters that have a meaning in a form: "a+b c" becomes "a%2Bb%20c", so a
// plus in a password is not read back as a space.
QByteArray percent(const QString& s)
{
    return QUrl::toPercentEncoding(s);
}

// The text form a form field or a query parameter travels in: "0", "500", "true".
QString fieldText(const JsonValue& v)
{
    // Null becomes an empty text, so the field is still sent by name, as "k=".
    return v.is_string() ? textOf(&v) : v.is_null() ? QString() : textOf(&v);
}

// Looks for the words anywhere in the text, ignoring case: "Too Many requests" matches. The Arabic
// words need no exact phrase either.
bool isSlowDownText(const QString& text)
{
    const QString t = text.toLower();
    for (const char* needle : {"too many", "toomany", "rate limit", "try again later", "locked"})
        if (t.contains(QLatin1String(needle)))
            return true;
    return t.contains(u"محاولات") || t.contains(u"كثير");
}

// A copy with storage of its own, so that a value handed to the caller does not depend on the
// response it was read from, which ends with send.
JsonValue owned(const JsonValue& v)
{
    return JsonValue(v, JsonStorage());
}

// A change is any request that may not be sent twice (a sale, a refill, a transfer).
bool isChange(const ElRequest& r)
{
    // A POST to a listed path, such as user/all, only reads and is no change. A POST to a path
    // outside the list counts as one, so a new reading path has to be listed before it is repeated
    // like a read.
    return r.method != "GET" && !isRetryablePostPath(r.path);
}

// A connection that surely never came up. A connect time-out is read on this thread after the
// network thread may have connected and sent the request meanwhile (a busy machine delays its
// word), so for a change it is no proof: sending it again could charge twice.
bool neverConnected(const TransportError& e, bool change)
{
    return isOfflineError(e) && !(change && e.kind == TransportError::Kind::connectionTimeout);
}

// A refused certificate ends the handshake before the request is sent, so a relayed copy cannot be
// a second run of it, even for a change.
bool isRelayWorthy(const TransportError& e, bool change)
{
    return neverConnected(e, change) || e.kind == TransportError::Kind::badCertificate;
}

// A failure whose request may have reached EarthLink: anything but a connection that never came
// up (offline) or a TLS handshake that failed. A connection reset after the request went out is
// one of them: calling that "not done" would have the reseller sell again.
bool mayHaveReached(const TransportError& e, bool change)
{
    return !neverConnected(e, change) && e.kind != TransportError::Kind::badCertificate;
}

} // namespace

// A multipart request with text parts alone gives false and may therefore use the relay.
bool ElRequest::carriesFiles() const
{
    if (body != Body::multipart)
        return false;
    for (const MultipartForm::Part& p : multipart.parts)
        if (p.isFile)
            return true;
    return false;
}

// The first header of that name, ignoring case. An absent header and an empty one both give an
// empty result.
QByteArray ElRequest::header(const QByteArray& name) const
{
    for (const auto& [k, v] : headers)
        if (k.compare(name, Qt::CaseInsensitive) == 0)
            return v;
    return {};
}

// Removing first keeps one value per name. A second entry would be hidden from header(), which
// returns the first match.
void ElRequest::setHeader(const QByteArray& name, const QByteArray& value)
{
    removeHeader(name);
    headers.append({name, value});
}

void ElRequest::removeHeader(const QByteArray& name)
{
    headers.removeIf([&name](const auto& h) { return h.first.compare(name, Qt::CaseInsensitive) == 0; });
}

// Keeps the object's order: {"a": "x y", "n": 5} gives "a=x%20y&n=5". No fields give an empty
// body.
QByteArray encodeElForm(const JsonObject& fields)
{
    QByteArray out;
    for (const auto& m : fields) {
        if (!out.isEmpty())
            out += '&';
        out += percent(toQString(std::string_view(m.key().data(), m.key().size()))) + '='
            + percent(fieldText(m.value()));
    }
    return out;
}

// Packs method, path, query and body into the one JSON object that the proxy and the relay are
// posted. File parts are left out, which is why rewrite keeps requests with files off the relay.
JsonObject wrapElRequest(const ElRequest& r)
{
    JsonObject o;
    o["m"] = jsonString(QString::fromLatin1(r.method.toUpper()));
    o["p"] = jsonString(r.path);
    o["q"] = r.query;
    switch (r.body) {
    case ElRequest::Body::none:
        o["b"] = nullptr;
        break;
    case ElRequest::Body::form:
    case ElRequest::Body::json:
        o["b"] = r.fields;
        break;
    case ElRequest::Body::multipart: {
        // Text fields only; a repeated name keeps its last value.
        JsonObject fields;
        QByteArray holder;
        for (const MultipartForm::Part& p : r.multipart.parts)
            if (!p.isFile)
                fields[jsonKey(p.name, holder)] = jsonString(p.text);
        o["b"] = std::move(fields);
        break;
    }
    }
    // A multipart body is marked "json" as well, since its text parts have become an object by
    // now.
    o["ct"] = r.body == ElRequest::Body::form ? "form" : "json";
    return o;
}

// The comparison is exact, case included and without a leading slash. A listed path gets the long
// waits and is sent again even after EarthLink may have handled it, so only paths whose repetition
// changes nothing belong here.
bool isRetryablePostPath(const QString& path)
{
    static const QStringList paths{u"user/all"_qs, u"usersession/active"_qs, u"usersession/completed"_qs,
        u"userpayment/usersInvoice"_qs, u"userlog/all"_qs, u"prepaycard/all"_qs, u"ticket/all"_qs,
        u"reports/usersSubscriptions"_qs, u"affiliate/deposit/accountCost"_qs, u"user/checkuseravailable"_qs,
        u"usercustomer/phone"_qs, u"prepaycard/cardinfo"_qs, u"prepaycard/validate"_qs, u"user/showpassword"_qs,
        u"user/showaccountpassword"_qs};
    return paths.contains(path);
}

// The three time-outs share one text. Every other kind, a refused certificate included, gets the
// text about the connection.
QString earthlinkTransportMessage(const TransportError& e, const QString& lang)
{
    using K = TransportError::Kind;
    const bool ar = lang == u"ar";
    if (e.kind == K::connectionTimeout || e.kind == K::sendTimeout || e.kind == K::receiveTimeout)
        return ar ? QStringLiteral("انتهت مهلة الاتصال بخادم إيرثلنك.")
                  : QStringLiteral("Earthlink did not answer in time.");
    return ar ? QStringLiteral("لا يوجد اتصال بخادم إيرثلنك. تحقق من الإنترنت.")
              : QStringLiteral("Cannot reach Earthlink. Check the internet.");
}

// A non-blank "error" text comes first, then the message inside an "error" object, then
// "responseMessage". {"error": " ", "responseMessage": "X"} gives "X". Without a result the caller
// words the error from the status.
std::optional<QString> earthlinkErrorText(const JsonObject& body)
{
    const JsonValue* error = member(body, "error");
    if (error && error->is_string() && !textOf(error).trimmed().isEmpty())
        return textOf(error);
    if (error && error->is_object()) {
        const JsonValue* message = member(error->get_object(), "message");
        if (message && message->is_string())
            return textOf(message);
    }
    const JsonValue* response = member(body, "responseMessage");
    if (response && response->is_string() && !textOf(response).trimmed().isEmpty())
        return textOf(response);
    return std::nullopt;
}

// The text counts under any status: a 400 saying "Too many attempts" is a rate limit too.
bool isRateLimited(int status, const QString& text)
{
    return status == 429 || isSlowDownText(text);
}

// Reads only the form in seconds: " 90 " gives 90. A date, zero, a negative number or an empty
// header gives none.
std::optional<int> retryAfterOf(const QByteArray& header)
{
    bool ok = false;
    const int seconds = QString::fromLatin1(header).trimmed().toInt(&ok);
    return ok && seconds > 0 ? std::optional<int>(seconds) : std::nullopt;
}

QString rateLimitMessage(std::optional<int> waitSeconds, const QString& lang)
{
    // Rounded up so that nobody is told to come back too early: 60 seconds give 1 minute, 61 give
    // 2. No known wait gives 0 and with it the text without a number.
    const int minutes = waitSeconds ? (*waitSeconds + 59) / 60 : 0;
    const bool ar = lang == u"ar";
    if (minutes < 1)
        return ar
            ? QStringLiteral("إيرثلنك أوقف تسجيل الدخول مؤقتاً بسبب كثرة المحاولات. انتظر بضع دقائق ثم حاول مرة أخرى.")
            : QStringLiteral("Earthlink paused sign-ins for too many attempts. Wait a few minutes and try again.");
    return ar
        ? QStringLiteral("إيرثلنك أوقف تسجيل الدخول مؤقتاً بسبب كثرة المحاولات. انتظر %1 دقيقة ثم حاول مرة أخرى.")
              .arg(minutes)
        : QStringLiteral("Earthlink paused sign-ins for too many attempts. Wait %1 min and try again.").arg(minutes);
}

// Seconds before each repeat. The length is also the limit: eight repeats, 90 seconds of waiting
// in all.
const QList<int>& EarthlinkClient::longBackoff()
{
    static const QList<int> waits{1, 2, 4, 8, 15, 20, 20, 20};
    return waits;
}

// For changes, which are repeated only when the connection never came up: three repeats, 7 seconds
// of waiting.
const QList<int>& EarthlinkClient::shortBackoff()
{
    static const QList<int> waits{1, 2, 4};
    return waits;
}

// A network passed in is held by plain pointer and must outlive the client. Without one the shared
// HTTP client is used, and an empty base address falls back to the deployment's.
EarthlinkClient::EarthlinkClient(const QString& token, EarthlinkClientSetup setup)
    : m_baseUrl(withSlash(setup.baseUrl.isEmpty() ? deploymentSettings().earthlinkApiBase : setup.baseUrl)),
      m_network(setup.network ? setup.network : &sharedHttpClient()),
      m_token(token),
      m_language(earthlinkUiLanguage())
{ }

std::shared_ptr<EarthlinkClient> EarthlinkClient::create(const QString& token)
{
    return create(token, EarthlinkClientSetup{});
}

// The client has to be owned by a shared_ptr from the start, because its coroutines call
// shared_from_this to stay alive while they wait.
std::shared_ptr<EarthlinkClient> EarthlinkClient::create(const QString& token, EarthlinkClientSetup setup)
{
    return std::shared_ptr<EarthlinkClient>(new EarthlinkClient(token, std::move(setup)));
}

QString EarthlinkClient::text(const QString& arabic, const QString& english) const
{
    return m_language == u"ar" ? arabic : english;
}

// Closed when no window was set, and from the very millisecond it ends.
bool EarthlinkClient::relayWindowOpen() const
{
    return m_relayUntilMs && nowMs() < *m_relayUntilMs;
}

// With an empty token the header is "Bearer " with nothing behind it; rewrite then passes no
// EarthLink token to the relay.
void EarthlinkClient::applyAuth(ElRequest& r) const
{
    r.setHeader("Authorization", "Bearer " + m_token.toUtf8());
}

// Changes the request and its base in place; left untouched, they go straight to EarthLink. A
// configured proxy takes everything and rules out the relay.
void EarthlinkClient::rewrite(ElRequest& r, QString& base) const
{
    const auto proxy = [this, &r, &base](const BackendRoute& route) {
        // Wrapped before anything else, because the lines below overwrite the method, path, query
        // and body being packed.
        JsonObject wrapped = wrapElRequest(r);
        r.method = "POST";
        r.path = QStringLiteral("orvex-api/earthlink/proxy.php");
        r.query = {};
        r.body = ElRequest::Body::json;
        r.fields = std::move(wrapped);
        r.multipart = {};
        base = withSlash(route.baseUrl);
        const QString token = route.bearerToken ? route.bearerToken() : QString();
        // The header may still hold the EarthLink token. Without a usable backend token it is
        // removed, so that the one is not presented as the other.
        if (BackendClient::isUsableToken(token))
            r.setHeader("Authorization", "Bearer " + token.toUtf8());
        else
            r.removeHeader("Authorization");
        r.setHeader("X-Orvex-System", "earthlink");
        r.setHeader("X-Orvex-Fg", m_inBackground ? "0" : "1");
    };
    if (m_proxy) {
        proxy(*m_proxy);
        return;
    }
    // The relay carries no files: a request with files goes straight to EarthLink or fails.
    if (!m_relay || r.carriesFiles() || !(r.relay || relayWindowOpen()) || r.relayDone)
        return;
    // Tells exchange that this request has already used the relay, so that a failure there is not
    // relayed a second time.
    r.relayDone = true;
    r.relay = true;
    // Has to be read before proxy() replaces the Authorization header with the backend's. The
    // token then travels in X-El-Token, without its seven-character "Bearer " prefix.
    QByteArray elToken = r.header("Authorization");
    elToken = elToken.startsWith("Bearer ") ? elToken.mid(7) : QByteArray();
    proxy(*m_relay);
    // proxy() has just set the path and system header of the proxy; the relay has its own path and
    // goes without that header.
    r.path = QStringLiteral("orvex-api/earthlink/relay.php");
    r.removeHeader("X-Orvex-System");
    if (!elToken.isEmpty())
        r.setHeader("X-El-Token", elToken);
    r.setHeader("Accept-Language", m_language.toUtf8());
}

// Performs one exchange exactly as addressed. It knows nothing of routes or sessions and returns
// failures as a result for exchange and send to judge.
QCoro::Task<EarthlinkClient::Exchange> EarthlinkClient::transport(ElRequest r, QString base)
{
    HttpExchange x;
    x.baseUrl = base;
    x.connectTimeout = std::chrono::seconds(8);
    x.sendTimeout = std::chrono::milliseconds(0);
    x.receiveTimeout = std::chrono::seconds(30);
    x.totalTimeout = std::chrono::seconds(90);
    x.defaultHeaders = {
        {"Accept", "application/json, text/plain, */*"}, {"User-Agent", "Android 9; Resellers 40001; KotlinCompose"}};
    // EarthLink's paths and bodies stay out of the log.
    x.logTag = "earthlink";
    x.logPath = false;
    x.captureHeaders = {"retry-after"};
    ApiRequest a;
    a.method = r.method;
    a.path = r.path;
    for (const auto& m : r.query)
        a.query.append({toQString(std::string_view(m.key().data(), m.key().size())), fieldText(m.value())});
    a.headers = r.headers;
    // Repeats belong to send, which knows what may run twice; a repeat in the HTTP layer would get
    // round that rule.
    a.extras.retry = false;
    switch (r.body) {
    case ElRequest::Body::none:
        break;
    case ElRequest::Body::form:
        // The form is encoded here and sent as raw bytes. The values of fields with "password" in
        // their name are also listed as secrets of the exchange.
        x.hasRawBody = true;
        x.rawBody = encodeElForm(r.fields);
        x.rawContentType = "application/x-www-form-urlencoded";
        for (const auto& m : r.fields)
            if (QString::fromUtf8(m.key().data(), qsizetype(m.key().size())).contains(u"password", Qt::CaseInsensitive))
                x.secrets << fieldText(m.value());
        break;
    case ElRequest::Body::json:
        a.body = r.fields;
        break;
    case ElRequest::Body::multipart:
        a.body = cloneMultipartBody(r.multipart);
        break;
    }
    // A password field left empty adds an empty entry, which is dropped here.
    x.secrets.removeAll(QString());
    // Shared, because the exchange is moved into sendHttp while the captured headers are still
    // read here afterwards.
    auto captured = std::make_shared<QList<std::pair<QByteArray, QByteArray>>>();
    x.capturedHeaders = captured;
    auto sending = sendHttp(*m_network, std::move(x), std::move(a));
    // Awaited into a variable of its own: GCC 12 destroys a temporary inside a co_await's braces twice.
    HttpResult result = co_await sending;
    Exchange out{std::move(result), false, {}};
    for (const auto& [k, v] : *captured)
        if (k.compare("retry-after", Qt::CaseInsensitive) == 0)
            out.retryAfter = v;
    co_return out;
}

// Makes one attempt and, if EarthLink cannot be reached directly, at most one more through the
// relay. The caller gets the relay's answer, or else the direct failure.
QCoro::Task<EarthlinkClient::Exchange> EarthlinkClient::exchange(ElRequest request)
{
    const std::shared_ptr<EarthlinkClient> self = shared_from_this();
    if (m_demo && m_demo->handles(request)) {
        std::shared_ptr<ElDemoHook> demo = m_demo;
        auto answering = demo->answer(request);
        HttpResult answered = co_await answering;
        co_return Exchange{std::move(answered), false, {}};
    }
    // A copy is rewritten so that the request itself stays unwrapped for a later relay attempt.
    ElRequest first = request;
    QString base = m_baseUrl;
    rewrite(first, base);
    auto sending = transport(first, base);
    Exchange out = co_await sending;
    const auto* failure = std::get_if<TransportError>(&out.result);
    // The error hook: a direct request EarthLink cannot be reached for goes once through the relay.
    if (!failure || m_proxy || !m_relay || request.relay || first.relayDone || request.carriesFiles()
        || !isRelayWorthy(*failure, isChange(request)))
        co_return out;
    // Opened before the relayed attempt, so that requests starting meanwhile go to the relay at
    // once instead of failing directly first. Any HTTP answer from the relay, even an error
    // status, leaves it open.
    m_relayUntilMs = nowMs() + kRelayWindowMs;
    ElRequest copy = request;
    copy.relay = true;
    QString relayBase = m_baseUrl;
    rewrite(copy, relayBase);
    auto relaying = transport(copy, relayBase);
    Exchange relayed = co_await relaying;
    if (std::holds_alternative<HttpResponse>(relayed.result))
        co_return relayed;
    // The relay did not work either, so later requests try EarthLink directly again.
    m_relayUntilMs.reset();
    // The direct failure alone would look harmless to repeat. If the connection was refused but
    // the relayed copy timed out waiting for its answer, this flag stops send from repeating the
    // request.
    out.relayMayHaveReached = mayHaveReached(std::get<TransportError>(relayed.result), isChange(request));
    co_return out;
}

QCoro::Task<JsonValue> EarthlinkClient::getJson(QString path, JsonObject query)
{
    ElRequest r;
    r.path = std::move(path);
    r.query = std::move(query);
    auto sending = send(std::move(r), true);
    co_return co_await sending;
}

QCoro::Task<JsonValue> EarthlinkClient::postForm(QString path, JsonObject fields)
{
    ElRequest r;
    r.method = "POST";
    // Judged before the path is moved into the request, which may leave it empty.
    const bool retryable = isRetryablePostPath(path);
    r.path = std::move(path);
    r.body = ElRequest::Body::form;
    r.fields = std::move(fields);
    auto sending = send(std::move(r), retryable);
    co_return co_await sending;
}

QCoro::Task<JsonValue> EarthlinkClient::postJson(QString path, JsonObject body)
{
    ElRequest r;
    r.method = "POST";
    const bool retryable = isRetryablePostPath(path);
    r.path = std::move(path);
    r.body = ElRequest::Body::json;
    r.fields = std::move(body);
    auto sending = send(std::move(r), retryable);
    co_return co_await sending;
}

// Loops until there is an answer to judge, then returns its value or throws. `retryable` says that
// running twice does no harm; `isRepeat` marks the one further send after a 401, which may not
// renew the session again.
QCoro::Task<JsonValue> EarthlinkClient::send(ElRequest request, bool retryable, bool isRepeat)
{
    const std::shared_ptr<EarthlinkClient> self = shared_from_this();
    const QList<int>& transportWaits = retryable ? longBackoff() : shortBackoff();
    // Counts the repeats after transport failures and after busy statuses together: two failed
    // connections followed by a 503 wait longBackoff()[2], 4 seconds.
    int counter = 0;
    HttpResponse response;
    QString sentToken;
    for (;;) {
        // The token is read as each attempt is built: a repeat after a re-login carries the new one.
        ElRequest attempt = request;
        applyAuth(attempt);
        // Kept to tell, after a 401, whether another request has renewed the token meanwhile.
        sentToken = m_token;
        auto exchanging = exchange(std::move(attempt));
        Exchange x = co_await exchanging;
        if (const auto* failure = std::get_if<TransportError>(&x.result)) {
            const bool offline = neverConnected(*failure, !retryable);
            // A receive time-out has already cost up to 30 seconds, so it is repeated only as the
            // first failure of a call.
            const bool receiveTimedOut = failure->kind == TransportError::Kind::receiveTimeout;
            // A change is given up unless its connection never came up. A relayed copy that may
            // have run stops reads too.
            const bool giveUp = (!retryable && !offline) || (receiveTimedOut && counter >= 1)
                || counter >= transportWaits.size() || x.relayMayHaveReached || failure->final;
            if (giveUp) {
                EarthlinkError e(earthlinkTransportMessage(*failure, m_language), 0);
                e.network = true;
                // A relayed copy that may have run is never sent again: the money would move twice.
                e.outcomeUnknown = !retryable && (mayHaveReached(*failure, true) || x.relayMayHaveReached);
                throw e;
            }
            auto waiting = waitBeforeRepeat(std::chrono::seconds(transportWaits[counter]));
            if (!co_await waiting)
                throw EarthlinkError(earthlinkTransportMessage(*failure, m_language), 0);
            ++counter;
            continue;
        }
        response = std::get<HttpResponse>(std::move(x.result));
        const int status = response.status;
        // Only reads are repeated on 429 and 502 to 504, since a change may have run behind such
        // an answer. Once the waits are used up, the answer is judged below like any other.
        if (retryable && (status == 429 || (status >= 502 && status <= 504)) && counter < longBackoff().size()) {
            auto waiting = waitBeforeRepeat(std::chrono::seconds(longBackoff()[counter]));
            if (!co_await waiting)
                break;
            ++counter;
            continue;
        }
        break;
    }

    // A missing status counts as 500, so that it cannot pass the checks for success below 400.
    const int status = response.status > 0 ? response.status : 500;
    if (response.status == 401) {
        // Sent with a token another request's re-login has replaced meanwhile: once more with the
        // new one, without a sign-in of its own (which the ten-minute throttle would refuse).
        if (!isRepeat && !m_token.isEmpty() && m_token != sentToken) {
            auto repeating = send(std::move(request), retryable, true);
            co_return co_await repeating;
        }
        if (!isRepeat && relogin) {
            auto signingIn = relogin();
            const std::optional<bool> renewed = co_await signingIn;
            // Three outcomes: true repeats the request with the new token, false falls through to
            // the end of the session, and no value means the sign-in could not be decided. That
            // last case throws a network error and leaves the session standing.
            if (renewed && *renewed) {
                auto repeating = send(std::move(request), retryable, true);
                co_return co_await repeating;
            }
            if (!renewed) {
                const QString notice = sessionNoticeText ? sessionNoticeText() : QString();
                EarthlinkError e(notice.isEmpty() ? text(QStringLiteral("تعذّر الوصول إلى إيرثلنك. تحقق من الإنترنت."),
                                     QStringLiteral("Cannot reach Earthlink. Check the internet."))
                                                  : notice,
                    0);
                e.network = true;
                throw e;
            }
        }
        // Reached when the renewal was refused, when there is no way to renew, or when the
        // repeated request got a 401 as well.
        if (onSessionEnded)
            onSessionEnded();
        throw EarthlinkError(text(QStringLiteral("انتهت جلسة إيرثلنك، سجّل الدخول من جديد."),
                                 QStringLiteral("Earthlink session ended, sign in again.")),
            401);
    }
    const auto slowDown = [this] {
        EarthlinkError e(text(QStringLiteral("إيرثلنك يطلب التمهّل قليلاً بسبب كثرة الطلبات. حاول بعد لحظات."),
                             QStringLiteral("Earthlink asks to slow down (too many requests). Try again in a moment.")),
            429);
        e.rateLimited = true;
        return e;
    };
    const auto serverError = [this, &response] {
        return EarthlinkError(text(QStringLiteral("خطأ من خادم إيرثلنك (%1).").arg(response.status),
                                  QStringLiteral("Earthlink server error (%1).").arg(response.status)),
            response.status);
    };
    if (const JsonObject* body = response.object()) {
        const JsonValue* ok = member(*body, "isSuccessful");
        // Only an explicit false in "isSuccessful" marks a failure; an object without it succeeds
        // by its status. The caller then gets "value", even a null one, or the whole object when
        // there is none.
        if (!(ok && ok->is_bool() && !ok->get_bool()) && status < 400) {
            if (const JsonValue* value = member(*body, "value"))
                co_return owned(*value);
            co_return owned(JsonValue(*body));
        }
        // Reached with a status below 400 too, when "isSuccessful" is false, so the error thrown
        // can carry a status such as 200.
        const std::optional<QString> message = earthlinkErrorText(*body);
        if (isRateLimited(status, message.value_or(QString())))
            throw slowDown();
        if (message)
            throw EarthlinkError(*message, response.status);
        throw serverError();
    }
    // Answers that are no JSON object: other JSON is returned as it is, plain text as a JSON
    // string and an empty body as null.
    if (status < 400) {
        if (response.json)
            co_return owned(*response.json);
        co_return response.body.isEmpty() ? JsonValue(nullptr) : jsonString(response.text());
    }
    if (isRateLimited(status, response.json ? QString() : response.text()))
        throw slowDown();
    throw serverError();
}

// Stores the token it returns, so the next attempt built in send carries it. The request has no
// bearer header and counts as a change, so a connect time-out does not send it through the relay.
QCoro::Task<QString> EarthlinkClient::signIn(QString username, QString password)
{
    const std::shared_ptr<EarthlinkClient> self = shared_from_this();
    ElRequest r;
    r.method = "POST";
    r.path = QStringLiteral("token");
    r.body = ElRequest::Body::form;
    r.fields["username"] = jsonString(username);
    r.fields["password"] = jsonString(password);
    r.fields["loginType"] = "1";
    r.fields["grant_type"] = "password";
    auto exchanging = exchange(std::move(r));
    const Exchange x = co_await exchanging;
    if (const auto* failure = std::get_if<TransportError>(&x.result))
        throw EarthlinkError(earthlinkTransportMessage(*failure, m_language), 0);
    const HttpResponse& response = std::get<HttpResponse>(x.result);
    const JsonObject* body = response.object();
    if (response.status == 200 && body) {
        const JsonValue* token = member(*body, "access_token");
        if (token && token->is_string()) {
            m_token = textOf(token);
            // A copy: QCoro's co_return moves from any lvalue it is given, a member too.
            co_return QString(m_token);
        }
    }
    QString message;
    if (body) {
        // The first key that is present and not null decides, even with an empty text; the general
        // sign-in message then stands in.
        for (const std::string_view key : {"error_description", "error", "message", "title"}) {
            const JsonValue* v = member(*body, key);
            if (v && !v->is_null()) {
                message = textOf(v);
                break;
            }
        }
    } else if (!response.json) {
        message = response.text();
    }
    // EarthLink's own words are preferred. Without them the wait comes from the Retry-After
    // header: "90" reads as 2 minutes.
    if (isRateLimited(response.status, message)) {
        EarthlinkError e(message.isEmpty() ? rateLimitMessage(retryAfterOf(x.retryAfter), m_language) : message, 429);
        e.rateLimited = true;
        throw e;
    }
    throw EarthlinkError(message.isEmpty() ? text(QStringLiteral("تعذّر تسجيل الدخول. تأكد من اليوزر وكلمة المرور."),
                             QStringLiteral("Sign-in failed. Check the username and password."))
                                           : message,
        response.status);
}

} // namespace orvex
