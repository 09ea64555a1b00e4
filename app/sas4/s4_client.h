#pragma once

// The client of one SAS4 reseller panel, called straight from here with the reseller's own panel
// token. Every body it sends the panel is encrypted into one "payload" field; every answer becomes
// a decoded object or a thrown Sas4Error whose text can be shown as it is. Reads are repeated once
// after a network failure, a 401 is answered once by the session's shared re-login, and in proxy
// mode every call goes wrapped through the maker's backend (collectors work on their manager's
// panel so). Each client keeps its own connections; a certificate that fails normal verification
// passes only when its fingerprint is pinned for its host and port.

#include "app/base/json.h"
#include "app/sas4/s4_error.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>
#include <optional>

class QNetworkAccessManager;

namespace orvex {

struct HttpResponse;
struct TransportError;

// The maker's backend as the way to the panel: its base address and the session token of the
// moment of each call.
struct Sas4ProxyConfig
{
    QString baseUrl;
    std::function<QString()> token;
};

// The text of a transport failure, in the SAS4 language.
QString sas4TransportErrorText(const TransportError& error);
// Starts with "{" (no trimming) and decodes to an object.
std::optional<JsonObject> tryDecodeJsonObject(const QByteArray& body);
// The same of a response, taking the object the transport decoded (off the UI thread when large).
std::optional<JsonObject> tryDecodeJsonObject(HttpResponse& response);
bool isCloudflareChallenge(const HttpResponse& response, const QByteArray& cfMitigated, const QByteArray& server);
// The default headers of every panel call (the referer too when `panel` is set).
QList<std::pair<QByteArray, QByteArray>> sas4DefaultHeaders(const QString& panel);

class Sas4Client : public std::enable_shared_from_this<Sas4Client>
{
public:
    struct Setup
    {
        // Already normalised.
        QString panel;
        QString token;
        int clockOffsetMinutes = 0;
    };
    static std::shared_ptr<Sas4Client> create();
    static std::shared_ptr<Sas4Client> create(Setup setup);
    ~Sas4Client();

    QString panel() const { return m_panel; }
    // "" when no panel is set, else panel + "admin/api/index.php/api/".
    QString apiBase() const;
    // Normalises the address and starts on new connections. Throws PanelAddressError.
    void setPanel(const QString& address);
    QString token() const { return m_token; }
    void setToken(const QString& token) { m_token = token; }
    QString sessionId() const { return m_sessionId; }
    int clockOffsetMinutes() const { return m_clockOffsetMinutes; }
    void setClockOffsetMinutes(int minutes) { m_clockOffsetMinutes = minutes; }
    const std::optional<Sas4ProxyConfig>& proxy() const { return m_proxy; }
    void setProxy(std::optional<Sas4ProxyConfig> proxy) { m_proxy = std::move(proxy); }
    // Inside the background task proxied calls carry "X-Orvex-Fg" "0".
    void setInBackground(bool background) { m_inBackground = background; }
    // The salt of each encrypted body; tests fix it. Unset: secure random bytes.
    void setSaltSource(std::function<QByteArray()> source) { m_saltSource = std::move(source); }
    // Changes whenever the panel changes: list reads under way end with "panel_changed".
    quint64 connectionGeneration() const { return m_connectionGeneration; }

    // Installed by the session: a 401 that could not be mended; one shared re-login (true: a new
    // token; false: refused; none: no answer).
    std::function<void()> onSessionEnded;
    std::function<QCoro::Task<std::optional<bool>>()> onRelogin;

    QCoro::Task<JsonObject> post(QString path, JsonObject body, bool retryOnNetwork = false);
    QCoro::Task<JsonObject> get(QString path, bool withAuth = true);
    QCoro::Task<JsonObject> listQuery(QString path, QStringList columns, int count, QString direction, QString sortKey,
        int page, JsonObject extra = {});
    struct PageOptions
    {
        QString direction = QStringLiteral("asc");
        // A row it answers true for ends the reading (the row is not kept).
        std::function<bool(const JsonObject&)> stopAt;
        JsonObject extra;
        QStringList columns;
        int maxPages = 200;
    };
    QCoro::Task<JsonArray> fetchAllPages(QString path, QString sortKey, PageOptions options);
    QCoro::Task<JsonArray> fetchAllPages(QString path, QString sortKey);
    // The same reading, each page's answer handed whole to `takePage` as it comes, so that the
    // caller may turn its rows into records in a worker while the next page is read. Without a
    // stop test (`options.stopAt` is not asked).
    QCoro::Task<> forEachPage(
        QString path, QString sortKey, PageOptions options, std::function<void(JsonObject answer)> takePage);
    // The token, also kept as the client's.
    QCoro::Task<QString> login(QString username, QString password, QString otp = {}, QString captcha = {});
    QCoro::Task<JsonObject> fetchLoginResources();
    // The captcha of this client's session id, as the panel sends it (Base64, maybe a data URI).
    QCoro::Task<QString> fetchCaptcha();
    QCoro::Task<QString> translatePanelMessage(QString key, QString fallback);
    QCoro::Task<QHash<QString, QString>> loadPanelWords();

private:
    explicit Sas4Client(Setup setup);

    struct Call
    {
        QByteArray method = "GET";
        QString path;
        // Sent encrypted in direct mode (or always, for the sign-in).
        std::optional<JsonObject> body;
        bool withAuth = false;
        bool alwaysEncrypt = false;
        // A list page: its reply is parsed in a worker.
        bool parseInWorker = false;
    };
    struct Answer;
    QCoro::Task<Answer> exchange(Call call);
    QCoro::Task<JsonObject> request(Call call, bool retryOnNetwork, bool retried = false);
    // The page loop of both readings: `takePage` gets each answer and says whether to stop.
    QCoro::Task<> readPages(QString path, QString sortKey, const PageOptions& options,
        std::function<bool(JsonObject& answer, int& objectRows)> takePage);
    QString encrypt(const JsonObject& body) const;
    void rebuildNetwork();

    QString m_panel;
    QString m_token;
    QString m_sessionId;
    int m_clockOffsetMinutes = 0;
    std::optional<Sas4ProxyConfig> m_proxy;
    bool m_inBackground = false;
    std::function<QByteArray()> m_saltSource;
    std::shared_ptr<QNetworkAccessManager> m_network;
    quint64 m_connectionGeneration = 0;
};

} // namespace orvex
