#pragma once

// The company VPN of a SAS4 manager: the backend joins his company's network with the OpenVPN
// profile he imports, so that the device monitor reaches the devices behind it. The program never
// opens a tunnel itself: it uploads the profile and the login ("orvex-api/sas4/vpn.php") and shows
// the state of the backend's tunnel. Here: the status and the profile report as read from the
// backend, their predicates and texts, the requests, and the notifier that holds the status while
// some view watches it.

#include "app/base/json.h"
#include "app/net/area_api.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

namespace orvex {

struct CompanyVpnStatus
{
    bool linked = false;
    QString state = QStringLiteral("unlinked");
    QString error;
    QString detail;
    QString name;
    QString loginUser;
    QString server;
    qint64 port = 0;
    QString proto;
    QString login;
    bool keyLocked = false;
    QString tunnelIp;
    QString gateway;
    QStringList routes;
    qint64 compat = 0;
    qint64 rx = 0;
    qint64 tx = 0;
    // Ages and waits on the backend's clock, in seconds (0 when unknown).
    qint64 stateAge = 0;
    qint64 connectedFor = 0;
    bool wasConnected = false;
    qint64 retryIn = 0;

    static CompanyVpnStatus fromJson(const JsonObject& data);
    bool operator==(const CompanyVpnStatus&) const = default;

    bool connected() const { return state == QStringLiteral("connected"); }
    // The tunnel waits for a new login (refused, or the stored secret is gone or wrong).
    bool needsLogin() const;
    // The profile or the server stops the tunnel until something changes.
    bool isHardError() const;
    // Linked and still coming up.
    bool isSettling() const;
    // The login kind asks for a username and password or a passphrase.
    bool loginNeedsCredentials() const;
};

struct VpnProfileIssue
{
    QString code;
    QString detail;
};

struct VpnCompanionFile
{
    QString name;
    QString forWhat; // "for": what the profile wants the file as
};

// What the backend found in a profile it was shown.
struct VpnProfileReport
{
    bool ok = false;
    QList<VpnProfileIssue> errors;
    QList<VpnProfileIssue> warnings;
    bool needsAuth = false;
    bool needsKeyPass = false;
    QList<VpnCompanionFile> files;
    QString authUser;
    QString server;
    qint64 port = 0;
    QString proto;
    qint64 servers = 0;
    QString login;
    bool keyLocked = false;
    QString tlsAuth;
    QString certName;
    QStringList routes;

    static VpnProfileReport fromJson(const JsonObject& profile);
};

// A companion file as sent: the name the profile refers to, its bytes in Base64.
struct VpnUploadFile
{
    QString name;
    QString b64;
};

// How a status shows on the monitor's button, banner and the sheet's status card.
struct CompanyVpnSummary
{
    enum class Row { none, connected, needsLogin, hardError, dropped, connecting, unlinked };
    enum class Tone { neutral, green, red, amber, accent };
    Row row = Row::none;
    Tone tone = Tone::neutral;
    bool spinning = false;
    QString title;
    QString detail;
};

CompanyVpnSummary companyVpnSummary(const std::optional<CompanyVpnStatus>& status, const QString& lang);
// The text of the status's error kind; empty for a kind the program does not know.
QString companyVpnErrorText(const CompanyVpnStatus& status, const QString& lang);
// The text of a profile's problem code; an unknown code shows as it came, with its detail.
QString vpnProfileErrorText(const QString& code, const QString& detail, const QString& lang);
QString loginKindText(const QString& login, bool keyLocked, const QString& lang);
QString durationText(qint64 seconds, const QString& lang);
// "512 B", "1.5 KB", "12 MB", ... up to TB.
QString formatVpnBytes(qint64 bytes);
// 4 s while no status is known or the tunnel is settling, else 30 s.
std::chrono::milliseconds companyVpnPollPeriod(const std::optional<CompanyVpnStatus>& status);

// The largest profile and companion file the sheet sends.
inline constexpr qint64 kVpnProfileMaxBytes = 262'144;
inline constexpr qint64 kVpnCompanionMaxBytes = 65'536;

class Sas4VpnApi : public AreaApi
{
public:
    using AreaApi::AreaApi;

    QCoro::Task<ApiResult<JsonObject>> status() const;
    QCoro::Task<ApiResult<JsonObject>> inspect(
        const QString& profileB64, const QString& name, const QList<VpnUploadFile>& files) const;
    // The password and passphrase as typed; the backend keeps them and never gives them back.
    QCoro::Task<ApiResult<JsonObject>> save(const QString& profileB64, const QString& name,
        const QList<VpnUploadFile>& files, const QString& username, const QString& password,
        const QString& keyPass) const;
    QCoro::Task<ApiResult<JsonObject>> login(
        const QString& username, const QString& password, const QString& keyPass) const;
    QCoro::Task<ApiResult<JsonObject>> reconnect() const;
    QCoro::Task<ApiResult<JsonObject>> remove() const;
};

struct VpnInspection
{
    QString message;
    std::optional<VpnProfileReport> report;
};

// A refused action: the message and the reply's reason code ("auth", "key_pass", ...).
struct VpnActionFailure
{
    QString message;
    QString code;
    bool operator==(const VpnActionFailure&) const = default;
};

// The held status of the company VPN, shared by the views that watch it (`CompanyVpnHub`). One
// status read at a time; the actions are not held back by it. Once disposed (nothing watches it any
// more) a reply still coming changes nothing.
class CompanyVpnNotifier final : public QObject
{
    Q_OBJECT
public:
    using ClientSource = std::function<std::shared_ptr<BackendClient>()>;

    explicit CompanyVpnNotifier(ClientSource client, QObject* parent = nullptr);

    const std::optional<CompanyVpnStatus>& status() const { return m_status; }
    bool loading() const { return m_loading; }
    bool disposed() const { return m_disposed; }
    void dispose() { m_disposed = true; }
    // How many status reads went out (tests).
    int statusReads() const { return m_reads; }

    QCoro::Task<> refresh();
    QCoro::Task<VpnInspection> inspect(QString profileB64, QString name, QList<VpnUploadFile> files);
    // None when done (the held status is the reply's), else why not.
    QCoro::Task<std::optional<VpnActionFailure>> save(QString profileB64, QString name, QList<VpnUploadFile> files,
        QString username, QString password, QString keyPass);
    QCoro::Task<std::optional<VpnActionFailure>> login(QString username, QString password, QString keyPass);
    QCoro::Task<std::optional<VpnActionFailure>> reconnect();
    QCoro::Task<std::optional<VpnActionFailure>> remove();

signals:
    void changed();

private:
    std::optional<VpnActionFailure> takeReply(const ApiResult<JsonObject>& reply);
    void setStatus(CompanyVpnStatus status);

    ClientSource m_client;
    std::optional<CompanyVpnStatus> m_status;
    int m_reads = 0;
    bool m_loading = false;
    bool m_disposed = false;
};

// Where the views find the notifier: the first watcher creates it, and it is disposed when the
// last one lets go, so the next watcher starts from an empty state.
class CompanyVpnHub
{
public:
    explicit CompanyVpnHub(CompanyVpnNotifier::ClientSource client) : m_client(std::move(client)) { }

    std::shared_ptr<CompanyVpnNotifier> watch();
    // The notifier while someone watches it, else nullptr.
    CompanyVpnNotifier* current() const { return m_current.lock().get(); }

private:
    CompanyVpnNotifier::ClientSource m_client;
    std::weak_ptr<CompanyVpnNotifier> m_current;
};

} // namespace orvex
