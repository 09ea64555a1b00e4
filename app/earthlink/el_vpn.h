#pragma once

// The backend's VPN link into the EarthLink network, through which the device monitor reaches the
// towers behind it: the status record, the three requests on "orvex-api/earthlink/vpn.php", the
// notifier that keeps the last known status for the whole run, and the chip's status poll.

#include "app/base/json.h"
#include "app/base/vpn_link.h"
#include "app/net/area_api.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

namespace orvex {

struct EarthlinkVpnStatus
{
    bool linked = false;
    QString state = QStringLiteral("unlinked");
    QString error;
    QString vpnUser;
    QString tunnelIp;
    // Ages on the backend's clock, in seconds (0 when unknown).
    qint64 sinceAge = 0;
    qint64 connectedFor = 0;
    bool everConnected = false;

    static EarthlinkVpnStatus fromJson(const JsonObject& data);
    bool operator==(const EarthlinkVpnStatus&) const = default;
};

bool isVpnConnected(const EarthlinkVpnStatus& status);
bool vpnNeedsCredentials(const EarthlinkVpnStatus& status);
// 30 s while the link is steady (absent, up or refused), 4 s while it changes or is still unknown.
std::chrono::milliseconds vpnPollPeriod(const std::optional<EarthlinkVpnStatus>& status);

class ElVpnApi : public AreaApi
{
public:
    using AreaApi::AreaApi;

    QCoro::Task<ApiResult<JsonObject>> status() const;
    // The password as typed; the backend keeps it and never gives it back.
    QCoro::Task<ApiResult<JsonObject>> save(const QString& user, const QString& password) const;
    QCoro::Task<ApiResult<JsonObject>> remove() const;
};

// The last known status of the link, for every screen of the run. One status read at a time; save
// and remove are not held back by it (the later answer wins). A reply for another session than the
// present one is dropped.
class EarthlinkVpnNotifier final : public QObject
{
    Q_OBJECT
public:
    using ClientSource = std::function<std::shared_ptr<BackendClient>()>;

    explicit EarthlinkVpnNotifier(ClientSource client, QObject* parent = nullptr);

    const std::optional<EarthlinkVpnStatus>& status() const { return m_status; }
    bool busy() const { return m_busy; }
    // How many status reads went out (tests).
    int statusReads() const { return m_reads; }

    QCoro::Task<> refresh();
    // None when stored, else the message to show.
    QCoro::Task<std::optional<QString>> save(QString user, QString password);
    QCoro::Task<std::optional<QString>> remove();

    // The signed-in user changed: what was known belongs to the other one.
    void followUserId(const QString& id);

signals:
    void changed();

private:
    std::optional<QString> onResult(const ApiResult<JsonObject>& result);
    void setStatus(std::optional<EarthlinkVpnStatus> status);

    ClientSource m_client;
    std::optional<EarthlinkVpnStatus> m_status;
    QString m_userId;
    int m_generation = 0;
    int m_reads = 0;
    bool m_busy = false;
};

// The poll of one chip over the notifier: the shared poll of a VPN link's indicator.
VpnLinkPoller* earthlinkVpnPoller(EarthlinkVpnNotifier* notifier, QObject* parent);

} // namespace orvex
