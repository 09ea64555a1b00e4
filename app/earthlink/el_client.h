#pragma once

// The client of EarthLink's reseller API: the reseller's own bearer token, EarthLink's base address,
// the request runner every call goes through (retries with back-off, one repeat after a re-login
// on 401, the answer envelope) and the token call. Collectors reach EarthLink through the backend's
// proxy; when EarthLink cannot be reached from here, requests go through the backend's relay for
// ten minutes. Every failure is thrown as an EarthlinkError.

#include "app/base/json.h"
#include "app/net/api_request.h"

#include <QByteArray>
#include <QString>

#include <QCoro/QCoroTask>

#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <string>

class QNetworkAccessManager;

namespace orvex {

// The maker's backend as a route for the proxy and the relay: its base address and the current
// session token (without "Bearer ").
struct BackendRoute
{
    QString baseUrl;
    std::function<QString()> bearerToken;
};

class EarthlinkError : public std::exception
{
public:
    explicit EarthlinkError(QString message, int statusCode = 0) : message(std::move(message)), statusCode(statusCode)
    {
        m_what = this->message.toStdString();
    }
    const char* what() const noexcept override { return m_what.c_str(); }

    // Shown as it is, in the EarthLink language.
    QString message;
    // The HTTP status; 0 for transport failures and a re-login that could not be tried.
    int statusCode = 0;
    // A change that may have reached EarthLink: the caller must not take it as not done.
    bool outcomeUnknown = false;
    bool network = false;
    bool rateLimited = false;

private:
    std::string m_what;
};

// One EarthLink request as a value, built again for each attempt.
struct ElRequest
{
    enum class Body { none, form, json, multipart };

    QByteArray method = "GET";
    // Relative to the EarthLink base address, as the caller gave it ("user/all").
    QString path;
    // Query and body fields keep their JSON kinds (the wrapped form sends them so).
    JsonObject query;
    Body body = Body::none;
    JsonObject fields;
    MultipartForm multipart;
    QList<std::pair<QByteArray, QByteArray>> headers;
    // Markers, never sent: to go through the relay; already rewritten for it.
    bool relay = false;
    bool relayDone = false;

    bool carriesFiles() const;
    QByteArray header(const QByteArray& name) const;
    void setHeader(const QByteArray& name, const QByteArray& value);
    void removeHeader(const QByteArray& name);
};

// Answers EarthLink requests from sample data while the demo mode is on; the first hook.
class ElDemoHook
{
public:
    virtual ~ElDemoHook() = default;
    virtual bool handles(const ElRequest& request) const = 0;
    virtual QCoro::Task<HttpResult> answer(ElRequest request) = 0;
};

// The form body: every key and value percent-encoded ("+" too), values in their text form.
QByteArray encodeElForm(const JsonObject& fields);
// The object the backend's proxy and relay take: {"m", "p", "q", "b", "ct"}.
JsonObject wrapElRequest(const ElRequest& request);
// Read-only POSTs, repeated like reads.
bool isRetryablePostPath(const QString& path);

// Texts of the failures, in `lang` ("ar" or another).
QString earthlinkTransportMessage(const TransportError& error, const QString& lang);
// The body's "error" text, else its "error.message", else "responseMessage"; none when none.
std::optional<QString> earthlinkErrorText(const JsonObject& body);
bool isRateLimited(int status, const QString& text);
std::optional<int> retryAfterOf(const QByteArray& header);
QString rateLimitMessage(std::optional<int> waitSeconds, const QString& lang);

struct EarthlinkClientSetup
{
    // Empty: the deployment's "earthlink_api_base".
    QString baseUrl;
    QNetworkAccessManager* network = nullptr;
};

class EarthlinkClient : public std::enable_shared_from_this<EarthlinkClient>
{
public:
    static std::shared_ptr<EarthlinkClient> create(const QString& token = {});
    static std::shared_ptr<EarthlinkClient> create(const QString& token, EarthlinkClientSetup setup);

    QString baseUrl() const { return m_baseUrl; }
    QString token() const { return m_token; }
    void setToken(const QString& token) { m_token = token; }
    // The language of the client's own texts and of the relay's "Accept-Language".
    QString language() const { return m_language; }
    void setLanguage(const QString& code) { m_language = code; }
    // Inside the background task requests to the backend carry "X-Orvex-Fg" "0".
    void setInBackground(bool background) { m_inBackground = background; }

    // The session's three callbacks: a 401 that cannot be repaired, one automatic sign-in (true: a
    // new token; false: refused; none: not tried now), the session's notice text.
    std::function<void()> onSessionEnded;
    std::function<QCoro::Task<std::optional<bool>>()> relogin;
    std::function<QString()> sessionNoticeText;

    void setProxyRoute(std::optional<BackendRoute> route) { m_proxy = std::move(route); }
    const std::optional<BackendRoute>& proxyRoute() const { return m_proxy; }
    void setRelayRoute(std::optional<BackendRoute> route) { m_relay = std::move(route); }
    const std::optional<BackendRoute>& relayRoute() const { return m_relay; }
    bool relayWindowOpen() const;
    void setDemoHook(std::shared_ptr<ElDemoHook> hook) { m_demo = std::move(hook); }

    QCoro::Task<JsonValue> getJson(QString path, JsonObject query = {});
    QCoro::Task<JsonValue> postForm(QString path, JsonObject fields);
    QCoro::Task<JsonValue> postJson(QString path, JsonObject body);
    // The runner: the unwrapped answer, or a thrown EarthlinkError.
    QCoro::Task<JsonValue> send(ElRequest request, bool retryable, bool isRepeat = false);
    // The token call: the new token, also kept as the client's.
    QCoro::Task<QString> signIn(QString username, QString password);

    // One exchange through the hooks (demo, proxy, relay), without the runner.
    struct Exchange
    {
        HttpResult result;
        // A relayed repeat failed after it may have reached EarthLink.
        bool relayMayHaveReached = false;
        QByteArray retryAfter;
    };
    QCoro::Task<Exchange> exchange(ElRequest request);

    static const QList<int>& longBackoff();
    static const QList<int>& shortBackoff();

private:
    EarthlinkClient(const QString& token, EarthlinkClientSetup setup);
    void applyAuth(ElRequest& request) const;
    // The request hook: the proxy or the relay, when they apply.
    void rewrite(ElRequest& request, QString& base) const;
    QCoro::Task<Exchange> transport(ElRequest request, QString base);
    QString text(const QString& arabic, const QString& english) const;

    QString m_baseUrl;
    QNetworkAccessManager* m_network;
    QString m_token;
    QString m_language;
    bool m_inBackground = false;
    std::optional<BackendRoute> m_proxy;
    std::optional<BackendRoute> m_relay;
    std::optional<qint64> m_relayUntilMs;
    std::shared_ptr<ElDemoHook> m_demo;
};

} // namespace orvex
