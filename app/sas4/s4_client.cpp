/*
 * Talks to a SAS4 panel over HTTP, directly or through the backend's proxy. post(), get() and
 * listQuery() fill a Call and pass it to request(), which sends it with exchange(), repeats it at
 * most once and turns failures into a Sas4Error. login() and loadPanelWords() use exchange()
 * directly because they treat failures differently. The coroutines share the client's panel, token
 * and network manager; setPanel() replaces the manager and raises a generation number that
 * readPages() watches. request() and login() throw when no panel is set.
 */
#include "app/sas4/s4_client.h"

#include "app/base/data_workers.h"
#include "app/base/deployment.h"
#include "app/base/json_read.h"
#include "app/net/api_request.h"
#include "app/net/backend_client.h"
#include "app/net/http_transport.h"
#include "app/sas4/s4_address.h"
#include "app/sas4/s4_payload.h"
#include "app/sas4/s4_texts.h"

#include <QFuture>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QRegularExpression>
#include <QSslCertificate>
#include <QSslError>
#include <QtConcurrent/QtConcurrentRun>

#include <QCoro/QCoroFuture>

namespace orvex {

namespace {

constexpr auto kUserAgent = "Mozilla/5.0 (Linux; Android 13) AppleWebKit/537.36 (KHTML, like Gecko) "
                            "Chrome/125.0.0.0 Mobile Safari/537.36";

// Shared by the clients of the process: the outer key is the API base and language, the inner one
// the panel's message key. Only loadPanelWords() fills it.
QHash<QString, QHash<QString, QString>>& panelWordsCache()
{
    static QHash<QString, QHash<QString, QString>> cache;
    return cache;
}

// A missing status is success, and so are true, 200, 1 and the text "200". Null and the text "1"
// are not.
bool statusCountsAsSuccess(const JsonValue* status)
{
    if (!status)
        return true;
    if (status->is_bool())
        return status->get_bool();
    if (status->is_number()) {
        const double v = realNumberOr(status);
        return v == 200 || v == 1;
    }
    return status->is_string() && textOf(status) == u"200";
}

// Booleans and null have no number, so callers fall back on the HTTP status or a default.
std::optional<qint64> statusNumber(const JsonValue* status)
{
    if (!status)
        return std::nullopt;
    if (status->is_number())
        return truncatedNumberOr(status);
    if (status->is_string())
        return parseDecimalInt(textOf(status));
    return std::nullopt;
}

QString keyText(const JsonObject& object)
{
    for (const std::string_view key : {"message", "error"}) {
        const JsonValue* v = member(object, key);
        if (v && !v->is_null())
            return textOf(v);
    }
    return {};
}

Sas4Error unreadable(int status)
{
    return Sas4Error(sas4Text(QStringLiteral("جواب غير مفهوم من اللوحة (HTTP %1).").arg(status),
                         QStringLiteral("Unreadable answer from the panel (HTTP %1).").arg(status)),
        status);
}

Sas4Error notSas()
{
    return Sas4Error(
        sas4Text(QStringLiteral("هذا العنوان ليس لوحة SAS4."), QStringLiteral("This address is not a SAS4 panel.")),
        404, QStringLiteral("not_sas"));
}

Sas4Error noPanel()
{
    return Sas4Error(sas4Text(QStringLiteral("لا يوجد عنوان للوحة SAS."), QStringLiteral("No SAS panel address.")));
}

// Send timeouts and bad certificates are left out, and `final` bars a repeat whatever the kind.
bool retryableTransport(const TransportError& e)
{
    using K = TransportError::Kind;
    return !e.final && (e.kind == K::connectionTimeout || e.kind == K::receiveTimeout || e.kind == K::connectionError);
}

} // namespace

// The tests run from specific to general: a timeout with a socket cause is reported as
// unreachable, not as a panel that does not answer.
QString sas4TransportErrorText(const TransportError& e)
{
    using K = TransportError::Kind;
    if (e.kind == K::badCertificate)
        return sas4Text(
            QStringLiteral("شهادة اللوحة غير صالحة أو تغيّرت. سجّل الدخول من جديد ليجد التطبيق العنوان الصحيح."),
            QStringLiteral("The panel's certificate is not valid or has changed. Sign in again so the app finds the "
                           "right address."));
    if (e.kind == K::connectionError || e.socketCause)
        return sas4Text(QStringLiteral("تعذّر الوصول إلى لوحة SAS. تحقق من العنوان والإنترنت."),
            QStringLiteral("Cannot reach the SAS panel. Check the address and the internet."));
    if (e.kind == K::connectionTimeout || e.kind == K::receiveTimeout || e.kind == K::sendTimeout)
        return sas4Text(QStringLiteral("اللوحة لا تجيب."), QStringLiteral("The panel does not answer."));
    return sas4Text(QStringLiteral("تعذّر الاتصال باللوحة."), QStringLiteral("Could not connect to the panel."));
}

// Moves the object out of response.json, so it can be called only once per response. The first
// byte has to be "{": leading blanks, arrays and HTML pages give nullopt without parsing.
std::optional<JsonObject> tryDecodeJsonObject(HttpResponse& response)
{
    if (!response.body.startsWith('{'))
        return std::nullopt;
    if (response.json)
        return response.json->is_object() ? std::optional<JsonObject>(std::move(response.json->get_object()))
                                          : std::nullopt;
    return tryDecodeJsonObject(response.body);
}

std::optional<JsonObject> tryDecodeJsonObject(const QByteArray& body)
{
    if (!body.startsWith('{'))
        return std::nullopt;
    std::optional<JsonValue> v = parseJson(body);
    if (!v || !v->is_object())
        return std::nullopt;
    return std::move(v->get_object());
}

// Either sign is enough. The server header alone is not, since ordinary answers passing through
// Cloudflare carry it too.
bool isCloudflareChallenge(const HttpResponse& response, const QByteArray& cfMitigated, const QByteArray& server)
{
    if (cfMitigated.toLower() == "challenge")
        return true;
    return server.toLower().contains("cloudflare") && response.body.contains("Just a moment");
}

QList<std::pair<QByteArray, QByteArray>> sas4DefaultHeaders(const QString& panel)
{
    QList<std::pair<QByteArray, QByteArray>> headers{
        {"Accept", "application/json, text/plain, */*"}, {"User-Agent", kUserAgent}};
    if (!panel.isEmpty())
        headers.append({"Referer", panel.toUtf8()});
    return headers;
}

// exchange() sets exactly one of `response` and `failure`; the two headers are kept for
// isCloudflareChallenge().
struct Sas4Client::Answer
{
    std::optional<HttpResponse> response;
    std::optional<TransportError> failure;
    QByteArray cfMitigated;
    QByteArray server;
};

std::shared_ptr<Sas4Client> Sas4Client::create()
{
    return create(Setup{});
}

std::shared_ptr<Sas4Client> Sas4Client::create(Setup setup)
{
    // The coroutines call shared_from_this(), which needs an owning shared_ptr from the start.
    return std::shared_ptr<Sas4Client>(new Sas4Client(std::move(setup)));
}

// The panel is taken as given, unlike in setPanel(), so it must already be normalized: apiBase()
// appends to it and relies on the closing "/". The session id lasts as long as the client.
Sas4Client::Sas4Client(Setup setup)
    : m_panel(std::move(setup.panel)),
      m_token(std::move(setup.token)),
      m_sessionId(newUuidV4()),
      m_clockOffsetMinutes(setup.clockOffsetMinutes)
{
    rebuildNetwork();
}

Sas4Client::~Sas4Client() = default;

void Sas4Client::rebuildNetwork()
{
    // Requests under way keep the old connections alive until they end.
    m_network = std::shared_ptr<QNetworkAccessManager>(
        new QNetworkAccessManager, [](QNetworkAccessManager* n) { n->deleteLater(); });
    // Tells readPages() that the connection changed between two pages.
    ++m_connectionGeneration;
    QObject::connect(m_network.get(), &QNetworkAccessManager::sslErrors, m_network.get(),
        [](QNetworkReply* reply, const QList<QSslError>& errors) {
            QSslCertificate presented = reply->sslConfiguration().peerCertificate();
            // When the reply carries no peer certificate, the first error supplies it.
            if (presented.isNull() && !errors.isEmpty())
                presented = errors.first().certificate();
            const QUrl url = reply->url();
            // With a matching pin the reported errors are waived and the request goes on;
            // otherwise Qt fails the reply. The default port 443 is the one keyFor() uses.
            if (checkPanelCertificate(presented, url.host(), url.port(443)))
                reply->ignoreSslErrors(errors);
        });
}

QString Sas4Client::apiBase() const
{
    // normalizePanelUrl() removes this same tail, so a pasted API address does not get it twice.
    return m_panel.isEmpty() ? QString() : m_panel + QStringLiteral("admin/api/index.php/api/");
}

void Sas4Client::setPanel(const QString& address)
{
    // A bad address throws before the assignment, leaving the old panel and connections in place.
    // The token is not cleared here.
    m_panel = normalizePanelUrl(address);
    rebuildNetwork();
}

QString Sas4Client::encrypt(const JsonObject& body) const
{
    const QByteArray passphrase = deploymentSettings().sas4PayloadPassphrase.toUtf8();
    std::optional<QByteArray> salt;
    if (m_saltSource)
        salt = m_saltSource();
    return encryptSas4Payload(writeJsonText(body), passphrase, salt);
}

QCoro::Task<Sas4Client::Answer> Sas4Client::exchange(Call call)
{
    // Both are held through the wait: setPanel() may replace m_network, and the caller may drop
    // the client, while the request is under way.
    const std::shared_ptr<Sas4Client> self = shared_from_this();
    const std::shared_ptr<QNetworkAccessManager> network = m_network;
    HttpExchange x;
    x.baseUrl = apiBase();
    x.connectTimeout = std::chrono::seconds(15);
    x.sendTimeout = std::chrono::seconds(30);
    x.receiveTimeout = std::chrono::seconds(40);
    x.totalTimeout = std::chrono::seconds(90);
    x.defaultHeaders = sas4DefaultHeaders(m_panel);
    x.logTag = "sas4";
    x.logPath = false;
    x.captureHeaders = {"cf-mitigated", "server"};
    auto captured = std::make_shared<QList<std::pair<QByteArray, QByteArray>>>();
    x.capturedHeaders = captured;
    ApiRequest a;
    a.method = call.method;
    a.path = call.path;
    // Repeats are decided in request(), so the transport must not add its own.
    a.extras.retry = false;
    if (call.withAuth && !m_token.isEmpty())
        a.setHeader("Authorization", "Bearer " + m_token.toUtf8());
    if (call.body) {
        // Direct bodies go out encrypted as `payload`. Through the proxy they go as they are
        // unless the call asks for encryption, as login() does.
        if (!m_proxy || call.alwaysEncrypt) {
            JsonObject wrapped;
            wrapped["payload"] = jsonString(encrypt(*call.body));
            a.body = std::move(wrapped);
        } else {
            a.body = *call.body;
        }
    }
    // The proxy gets one POST describing the real call. A proxied login becomes m "POST", p
    // "login" and b with the encrypted payload. Method and path are copied before they are
    // overwritten below.
    if (m_proxy) {
        JsonObject wrapped;
        wrapped["m"] = jsonString(QString::fromLatin1(a.method.toUpper()));
        wrapped["p"] = jsonString(a.path);
        wrapped["q"] = JsonObject{};
        if (const auto* body = std::get_if<JsonObject>(&a.body))
            wrapped["b"] = *body;
        else
            wrapped["b"] = nullptr;
        a.method = "POST";
        a.path = QStringLiteral("orvex-api/sas4/proxy.php");
        a.body = std::move(wrapped);
        x.baseUrl = m_proxy->baseUrl.endsWith(u'/') ? m_proxy->baseUrl : m_proxy->baseUrl + u'/';
        const QString backendToken = m_proxy->token ? m_proxy->token() : QString();
        // The panel's token is not passed on in this header; the proxy is addressed with the
        // backend's token, or with no Authorization when that is not usable.
        a.headers.removeIf([](const auto& h) { return h.first.compare("Authorization", Qt::CaseInsensitive) == 0; });
        if (BackendClient::isUsableToken(backendToken))
            a.setHeader("Authorization", "Bearer " + backendToken.toUtf8());
        a.setHeader("X-Orvex-System", "sas4");
        a.setHeader("X-Orvex-Fg", m_inBackground ? "0" : "1");
    }
    auto sending = sendHttp(*network, std::move(x), std::move(a));
    HttpResult result = co_await sending;
    Answer out;
    for (const auto& [k, v] : *captured) {
        if (k == "cf-mitigated")
            out.cfMitigated = v;
        else if (k == "server")
            out.server = v;
    }
    if (auto* failure = std::get_if<TransportError>(&result))
        out.failure = std::move(*failure);
    else
        out.response = std::get<HttpResponse>(std::move(result));
    co_return out;
}

// Sends the call and sorts the answer: transport failure, 401, JSON object, then anything else.
// `retried` is shared by the network repeat and the new sign-in, so a call goes out at most twice;
// a timeout followed by a 401 ends with the 401 error and no new sign-in.
QCoro::Task<JsonObject> Sas4Client::request(Call call, bool retryOnNetwork, bool retried)
{
    const std::shared_ptr<Sas4Client> self = shared_from_this();
    if (m_panel.isEmpty())
        throw noPanel();
    // Passed by copy, because a repeat needs the call again.
    auto exchanging = exchange(call);
    Answer answer = co_await exchanging;
    if (answer.failure) {
        if (retryOnNetwork && !retried && retryableTransport(*answer.failure)) {
            auto waiting = waitBeforeRepeat(std::chrono::seconds(2));
            if (co_await waiting) {
                auto again = request(std::move(call), retryOnNetwork, true);
                co_return co_await again;
            }
        }
        throw Sas4Error(sas4TransportErrorText(*answer.failure), 0, {}, true);
    }
    HttpResponse& response = *answer.response;
    const int status = response.status;
    if (status == 401) {
        // Here the 401 is taken as the end of the backend session, so no panel sign-in is tried.
        if (m_proxy)
            throw Sas4Error(sas4Text(QStringLiteral("انتهت جلسة Orvex PRO. سجّل الدخول من جديد."),
                                QStringLiteral("The Orvex PRO session ended. Sign in again.")),
                401, QStringLiteral("orvex_unauthorized"));
        if (!retried && !m_token.isEmpty()) {
            // Three outcomes: true repeats the call, and exchange() then reads the current
            // m_token; false ends the session; no value from an installed handler leaves the
            // sign-in undecided and is thrown as a connection error, so the session is not
            // reported as ended. Without a handler the plain 401 follows.
            std::optional<bool> outcome;
            const bool installed = bool(onRelogin);
            if (installed) {
                auto relogging = onRelogin();
                outcome = co_await relogging;
            }
            if (outcome && *outcome) {
                auto again = request(std::move(call), retryOnNetwork, true);
                co_return co_await again;
            }
            if (outcome && !*outcome) {
                if (onSessionEnded)
                    onSessionEnded();
            } else if (installed) {
                throw Sas4Error(
                    sas4Text(QStringLiteral("اللوحة لا تجيب."), QStringLiteral("The panel does not answer.")), 0, {},
                    true);
            }
        }
        throw Sas4Error(sas4Text(QStringLiteral("انتهت جلسة اللوحة. سجّل الدخول من جديد."),
                            QStringLiteral("The panel session ended. Sign in again.")),
            401, QStringLiteral("unauthorized"));
    }
    if (call.parseInWorker && !response.json && response.body.startsWith('{')) {
        // The lambda holds its own copy of the body, so the worker does not depend on this frame.
        // The result is stored where tryDecodeJsonObject() looks before parsing.
        QFuture<std::optional<JsonValue>> parsing
            = QtConcurrent::run(&dataWorkers(), [body = response.body] { return parseJson(body); });
        co_await parsing;
        response.json = parsing.takeResult();
    }
    std::optional<JsonObject> object = tryDecodeJsonObject(response);
    if (object) {
        const JsonValue* s = member(*object, "status");
        // Both levels have to agree. HTTP 200 with {"status":403,"message":"rsp_denied"} is a
        // refusal with code 403 and key "rsp_denied"; a status without a number leaves the HTTP
        // status as the code.
        if (statusCountsAsSuccess(s) && status < 400)
            co_return std::move(*object);
        const QString key = keyText(*object);
        const int code = int(statusNumber(s).value_or(status));
        auto translating = translatePanelMessage(
            key, sas4Text(QStringLiteral("رفضت اللوحة الطلب."), QStringLiteral("The panel refused the request.")));
        const QString message = co_await translating;
        Sas4Error e(message, code, key);
        e.body = std::move(*object);
        throw e;
    }
    // Checked before the 404, so that a challenge page with that status is not taken for a wrong
    // address.
    if (isCloudflareChallenge(response, answer.cfMitigated, answer.server))
        throw Sas4Error(
            sas4Text(QStringLiteral("اللوحة خلف حماية Cloudflare تمنع التطبيق. اطلب من الشركة السماح له، أو استعمل "
                                    "العنوان المباشر للوحة."),
                QStringLiteral("The panel sits behind a Cloudflare challenge that blocks the app. Ask the company to "
                               "allow it, or use the panel's direct address.")),
            status, QStringLiteral("cloudflare"));
    if (status == 404)
        throw notSas();
    throw unreadable(status);
}

// Repeating is the caller's choice: after a receive timeout the panel may already have carried out
// the post, and a repeat could do it twice.
QCoro::Task<JsonObject> Sas4Client::post(QString path, JsonObject body, bool retryOnNetwork)
{
    Call call;
    call.method = "POST";
    call.path = std::move(path);
    call.body = std::move(body);
    call.withAuth = true;
    auto running = request(std::move(call), retryOnNetwork);
    co_return co_await running;
}

QCoro::Task<JsonObject> Sas4Client::get(QString path, bool withAuth)
{
    Call call;
    call.path = std::move(path);
    call.withAuth = withAuth;
    auto running = request(std::move(call), true);
    co_return co_await running;
}

QCoro::Task<JsonObject> Sas4Client::listQuery(
    QString path, QStringList columns, int count, QString direction, QString sortKey, int page, JsonObject extra)
{
    JsonObject body;
    body["page"] = page;
    body["count"] = count;
    body["sortBy"] = jsonString(sortKey);
    body["direction"] = jsonString(direction);
    body["search"] = "";
    if (!columns.isEmpty()) {
        JsonArray list;
        for (const QString& c : columns)
            list.push_back(jsonString(c));
        body["columns"] = std::move(list);
    }
    // Copied last, so `extra` can replace the defaults above, such as the empty search.
    for (const auto& m : extra)
        body[m.key()] = m.value();
    Call call;
    call.method = "POST";
    call.path = std::move(path);
    call.body = std::move(body);
    call.withAuth = true;
    call.parseInWorker = true;
    auto running = request(std::move(call), true);
    co_return co_await running;
}

QCoro::Task<JsonArray> Sas4Client::fetchAllPages(QString path, QString sortKey)
{
    auto reading = fetchAllPages(std::move(path), std::move(sortKey), PageOptions{});
    co_return co_await reading;
}

// Asks for pages of 300 rows until takePage stops, a page has no object rows, the last page is
// read or maxPages is reached. With full pages and a last_page of 3 that is three requests.
// `options` is a reference, so the caller has to keep it alive until the task ends.
QCoro::Task<> Sas4Client::readPages(QString path, QString sortKey, const PageOptions& options,
    std::function<bool(JsonObject& answer, int& objectRows)> takePage)
{
    const std::shared_ptr<Sas4Client> self = shared_from_this();
    const quint64 generation = m_connectionGeneration;
    for (int page = 1; page <= options.maxPages; ++page) {
        // Pages from two panels must not end up in one result, so a setPanel() between two pages
        // ends the reading.
        if (m_connectionGeneration != generation)
            throw Sas4Error(sas4Text(QStringLiteral("تغيّرت اللوحة أثناء القراءة."),
                                QStringLiteral("The panel changed while reading.")),
                0, QStringLiteral("panel_changed"));
        auto listing = listQuery(path, options.columns, 300, options.direction, sortKey, page, options.extra);
        JsonObject answer = co_await listing;
        // Read before takePage, which may move the answer away. Without the field there is one
        // page.
        const qint64 lastPage = statusNumber(member(answer, "last_page")).value_or(1);
        int pageRows = 0;
        const bool stopped = takePage(answer, pageRows);
        if (stopped || pageRows == 0 || page >= lastPage)
            break;
    }
}

QCoro::Task<JsonArray> Sas4Client::fetchAllPages(QString path, QString sortKey, PageOptions options)
{
    JsonArray rows;
    // Captures this frame's locals by reference, which holds because readPages() is awaited before
    // they go. Rows that are not objects are skipped, and the row that stopAt accepts is itself
    // left out.
    const auto takePage = [&rows, &options](JsonObject& answer, int& pageRows) {
        if (const JsonValue* data = member(answer, "data"); data && data->is_array()) {
            for (const JsonValue& row : data->get_array()) {
                if (!row.is_object())
                    continue;
                ++pageRows;
                if (options.stopAt && options.stopAt(row.get_object()))
                    return true;
                rows.push_back(row);
            }
        }
        return false;
    };
    auto reading = readPages(std::move(path), std::move(sortKey), options, takePage);
    co_await reading;
    co_return rows;
}

QCoro::Task<> Sas4Client::forEachPage(
    QString path, QString sortKey, PageOptions options, std::function<void(JsonObject answer)> takePage)
{
    // Counts the rows before the answer is moved to the callback. A page without object rows is
    // still handed over, then ends the reading.
    const auto handOver = [&takePage](JsonObject& answer, int& pageRows) {
        if (const JsonValue* data = member(answer, "data"); data && data->is_array())
            for (const JsonValue& row : data->get_array())
                pageRows += row.is_object() ? 1 : 0;
        takePage(std::move(answer));
        return false;
    };
    auto reading = readPages(std::move(path), std::move(sortKey), options, handOver);
    co_await reading;
}

// Uses exchange(), not request(): a 401 here means wrong credentials and must not start a new
// sign-in, and nothing is repeated. On success the token is kept for later calls and returned.
QCoro::Task<QString> Sas4Client::login(QString username, QString password, QString otp, QString captcha)
{
    const std::shared_ptr<Sas4Client> self = shared_from_this();
    if (m_panel.isEmpty())
        throw noPanel();
    JsonObject form;
    form["username"] = jsonString(username);
    form["password"] = jsonString(password);
    form["language"] = sas4Language() == u"ar" ? "ar" : "en";
    form["session_id"] = jsonString(m_sessionId);
    if (!otp.isEmpty())
        form["otp"] = jsonString(otp);
    if (!captcha.isEmpty())
        form["captcha_text"] = jsonString(captcha);
    Call call;
    call.method = "POST";
    call.path = QStringLiteral("login");
    call.body = std::move(form);
    call.alwaysEncrypt = true;
    auto exchanging = exchange(std::move(call));
    Answer answer = co_await exchanging;
    if (answer.failure)
        throw Sas4Error(sas4TransportErrorText(*answer.failure), 0, {}, true);
    const HttpResponse& response = *answer.response;
    const std::optional<JsonObject> object = tryDecodeJsonObject(response.body);
    if (!object) {
        if (isCloudflareChallenge(response, answer.cfMitigated, answer.server))
            throw Sas4Error(sas4Text(QStringLiteral("اللوحة خلف حماية Cloudflare."),
                                QStringLiteral("The panel sits behind a Cloudflare challenge.")),
                response.status, QStringLiteral("cloudflare"));
        if (response.status == 404)
            throw Sas4Error(notSas().message, 404);
        throw unreadable(response.status);
    }
    // The panel's own status comes before the HTTP one, which stands in when the body has none.
    const int status = int(statusNumber(member(*object, "status")).value_or(response.status));
    const JsonValue* token = member(*object, "token");
    if (status == 200 && token && token->is_string() && !textOf(token).isEmpty()) {
        m_token = textOf(token);
        const QString out = m_token;
        co_return out;
    }
    // -10 and -11 both concern the one-time code; their separate keys let a caller ask for it or
    // ask again.
    if (status == -10)
        throw Sas4Error(
            sas4Text(QStringLiteral("أدخل الرمز لمرة واحدة (OTP)."), QStringLiteral("Enter the one-time code (OTP).")),
            -10, QStringLiteral("otp"));
    if (status == -11)
        throw Sas4Error(
            sas4Text(QStringLiteral("الرمز لمرة واحدة خاطئ."), QStringLiteral("The one-time code is wrong.")), -11,
            QStringLiteral("otp_wrong"));
    const JsonValue* m = member(*object, "message");
    const QString key = m && !m->is_null() ? textOf(m) : QString();
    // The known key or the status alone is enough, and the panel's key travels with the error.
    if (key.contains(u"invalid_username_or_password") || status == 401 || status == 403)
        throw Sas4Error(sas4Text(QStringLiteral("اسم المستخدم أو كلمة المرور خاطئة."),
                            QStringLiteral("Wrong username or password.")),
            status, key);
    if (key.contains(u"captcha"))
        throw Sas4Error(
            sas4Text(QStringLiteral("رمز الصورة خاطئ."), QStringLiteral("The captcha is wrong.")), status, key);
    auto translating
        = translatePanelMessage(key, sas4Text(QStringLiteral("فشل تسجيل الدخول."), QStringLiteral("Sign-in failed.")));
    const QString message = co_await translating;
    throw Sas4Error(message, status, key);
}

QCoro::Task<JsonObject> Sas4Client::fetchLoginResources()
{
    auto getting = get(QStringLiteral("resources/login"), false);
    const JsonObject answer = co_await getting;
    if (const JsonValue* data = member(answer, "data"); data && data->is_object())
        co_return data->get_object();
    co_return JsonObject{};
}

QCoro::Task<QString> Sas4Client::fetchCaptcha()
{
    // The id is the one login() sends as session_id, so the captcha and the sign-in that answers
    // it have to go through the same client.
    auto getting = get(QStringLiteral("login/captcha/") + m_sessionId, false);
    const JsonObject answer = co_await getting;
    const JsonValue* data = member(answer, "data");
    const QString image = data && !data->is_null() ? textOf(data) : QString();
    co_return image;
}

// Tries the panel's own word first. A key that is not just lower-case letters, digits and
// underscores is taken as readable text and returned. Otherwise "rsp_no_access" becomes "no
// access" and is added to the fallback, giving "Sign-in failed. (no access)".
QCoro::Task<QString> Sas4Client::translatePanelMessage(QString key, QString fallback)
{
    if (key.isEmpty())
        co_return fallback;
    auto loading = loadPanelWords();
    const QHash<QString, QString> words = co_await loading;
    const QString word = words.value(key);
    if (!word.trimmed().isEmpty())
        co_return word;
    static const QRegularExpression plainKey(QStringLiteral("^[a-z0-9_]+$"));
    if (!plainKey.match(key).hasMatch())
        co_return key;
    static const QRegularExpression prefix(QStringLiteral("^(rsp|msg|err|error)_"));
    QString readable = key;
    const QRegularExpressionMatch m = prefix.match(readable);
    if (m.hasMatch())
        readable.remove(0, m.capturedLength());
    readable.replace(u'_', u' ');
    const QString out = fallback.isEmpty() ? readable : fallback + QStringLiteral(" (") + readable + u')';
    co_return out;
}

// Goes through exchange() because request() translates refusals with these words and would call
// back into itself. A transport failure or unreadable answer gives an empty table, which leaves
// translatePanelMessage() to its other steps.
QCoro::Task<QHash<QString, QString>> Sas4Client::loadPanelWords()
{
    const std::shared_ptr<Sas4Client> self = shared_from_this();
    // Taken before the wait, so the words are filed under the panel they were asked from even if
    // setPanel() runs meanwhile.
    const QString cacheKey = apiBase() + u'|' + sas4Language();
    if (const auto it = panelWordsCache().constFind(cacheKey); it != panelWordsCache().constEnd())
        co_return *it;
    QHash<QString, QString> words;
    if (m_panel.isEmpty())
        co_return words;
    Call call;
    call.path = QStringLiteral("resources/language/") + sas4Language();
    auto exchanging = exchange(std::move(call));
    const Answer answer = co_await exchanging;
    if (!answer.response)
        co_return words;
    const std::optional<JsonObject> object = tryDecodeJsonObject(answer.response->body);
    if (!object)
        co_return words;
    if (const JsonValue* map = member(*object, "words"); map && map->is_object())
        for (const auto& m : map->get_object())
            words.insert(toQString(std::string_view(m.key().data(), m.key().size())), textOf(&m.value()));
    // An empty table is not kept, so the next message asks the panel again.
    if (!words.isEmpty())
        panelWordsCache().insert(cacheKey, words);
    co_return words;
}

} // namespace orvex
