#pragma once

#include "app/net/api_request.h"

#include <QString>

#include <QCoro/QCoroTask>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>

class QNetworkAccessManager;
class QNetworkReply;
class QUrl;

namespace orvex {

class DemoHook;

// What the hooks read of the session besides the token, shared by the clients of one session
// (the controller owns it; the shell sets the system). UI thread unless marked.
struct ClientContext
{
    // True inside the background task (any thread): requests then carry "X-Orvex-Fg" "0".
    std::atomic<bool> inBackground{false};
    // The session's management system: "orvex", "earthlink" or "sas4".
    QString systemName = QStringLiteral("orvex");
    // The store-review demo is on: requests marked "earthlink" are answered locally by
    // `demoHook`. Set and cleared by the EarthLink session only.
    bool demoMode = false;
    // The demo's answers, installed once by the demo area; the last hook of every backend client
    // of the session.
    std::shared_ptr<DemoHook> demoHook;
    // Set by the panel shells while shown: a 403 "el_not_bound" / "s4_not_bound" reply calls them.
    std::function<void()> onEarthlinkNotBound;
    std::function<void()> onSas4NotBound;
    // Called when the backend answers 401 to a request that carried a session token: the token
    // it carried and the reply's message. The session decides whether its session ended.
    std::function<void(const QString& token, const QString& message)> onTokenRefused;
};

// The one connection pool of the process, shared by every client (UI thread).
QNetworkAccessManager& sharedHttpClient();
// "Orvex Pro/<version>": how the program names itself to servers outside the backend.
QByteArray programUserAgent();
// Starts a GET outside the backend (map tiles) in the shared pool, with the program's User-Agent,
// following redirects on the same scheme; counted among the requests abortAllRequests ends. The
// caller owns the reply.
QNetworkReply* startPlainGet(const QUrl& url);
// Aborts every request still waiting for its reply, so that the calls awaiting them end (the
// end of the run, once their owners are gone; otherwise they would wait for ever).
void abortAllRequests();

// Answers requests from sample data while the demo mode is on; the demo subsystem provides it.
class DemoHook
{
public:
    virtual ~DemoHook() = default;
    // Whether this request is answered locally.
    virtual bool handles(const ApiRequest& request) const = 0;
    virtual QCoro::Task<HttpResult> answer(ApiRequest request) = 0;
};

// The HTTP client of the maker's backend for one session token: base URL, time-outs, the
// request hook (token, foreground flag, system header), and the error and response hooks that
// retry failed requests by a fixed policy.
class BackendClient : public std::enable_shared_from_this<BackendClient>
{
public:
    using TokenGetter = std::function<QString()>;

    struct Timeouts
    {
        std::chrono::milliseconds connect{15'000};
        std::chrono::milliseconds send{40'000};
        std::chrono::milliseconds receive{40'000};
        // The whole request, whatever the phases do: a reply that trickles a byte at a time
        // restarts the receive timer with every chunk.
        std::chrono::milliseconds total{60'000};
    };

    // The largest reply body taken in; a view of 20,000 subscribers is a few megabytes.
    static constexpr qint64 kMaxBodyBytes = 64LL * 1024 * 1024;
    static constexpr qint64 kReadBufferBytes = 1024 * 1024;
    // Bodies above this size are parsed in a worker, off the UI thread.
    static constexpr qint64 kWorkerParseBytes = 512 * 1024;

    // A client of the default backend for a fixed token; `context` none: a context of its own.
    static std::shared_ptr<BackendClient> forToken(
        const QString& token, std::shared_ptr<ClientContext> context = nullptr);
    // A client of `baseUrl` (none: the default backend) reading its token from `token`.
    static std::shared_ptr<BackendClient> configure(const std::optional<QString>& baseUrl, TokenGetter token,
        QNetworkAccessManager* network = nullptr, std::shared_ptr<ClientContext> context = nullptr);

    const std::shared_ptr<ClientContext>& context() const { return m_context; }

    // A session token that can travel in a header: visible ASCII, no blanks, no CR or LF.
    static bool isUsableToken(const QString& token);

    // The base URL, always ending in "/".
    QString baseUrl() const { return m_baseUrl; }
    void setDemoHook(std::shared_ptr<DemoHook> hook) { m_demo = std::move(hook); }

    // Sends a request through the hooks; the result is a response of any status or a transport
    // failure that the hooks did not retry away.
    QCoro::Task<HttpResult> send(ApiRequest request);

    // The policy's waits in seconds, by retry count.
    static const QList<int>& getRetryWaits();
    static const QList<int>& otherRetryWaits();

private:
    BackendClient(
        QString baseUrl, TokenGetter token, QNetworkAccessManager* network, std::shared_ptr<ClientContext> context);
    void applyRequestHook(ApiRequest& request) const;
    bool errorHookRetries(const ApiRequest& request, const TransportError& error) const;
    QCoro::Task<HttpResult> transport(ApiRequest request);

    QString m_baseUrl;
    TokenGetter m_token;
    QNetworkAccessManager* m_network;
    std::shared_ptr<DemoHook> m_demo;
    std::shared_ptr<ClientContext> m_context;
    Timeouts m_timeouts;
};

// The backend's default address (the deployment's), ending in "/".
QString backendDefaultBaseUrl();

// One name lookup of a public host, at most 4 s: true when it yields an address.
QCoro::Task<bool> probeInternet();
// The host that probeInternet looks up (tests point it at a local name).
void setProbeHost(const QString& host);

} // namespace orvex
