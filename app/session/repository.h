#pragma once

#include "app/admin/announcement.h"
#include "app/base/json.h"
#include "app/data/whatsapp_templates.h"
#include "app/debts/collection_request.h"
#include "app/debts/debts_snapshot.h"
#include "app/devices/device_alert_settings.h"
#include "app/net/api_request.h"
#include "app/net/api_result.h"
#include "app/net/backend_client.h"
#include "app/net/request_runner.h"
#include "app/session/session_user.h"
#include "app/session/system_membership.h"
#include "app/subscribers/reseller_dashboard.h"
#include "app/subscribers/subscriber.h"

#include <QStringList>

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>
#include <optional>

namespace orvex {

// One method per backend endpoint over one session's client. Every method
// returns an ApiResult; backend and network failures are values, never thrown.
class Repository
{
public:
    explicit Repository(std::shared_ptr<BackendClient> client);

    const std::shared_ptr<BackendClient>& client() const { return m_client; }

    // Called by the location endpoints after a save or delete (router id, user
    // name, located).
    std::function<void(const QString&, const QString&, bool)> onLocatedChanged;

    // A call that sends `request` through this repository's client.
    RequestCall call(ApiRequest request) const;

    // --- auth and session
    QCoro::Task<ApiResult<CurrentAccount>> fetchCurrentUser();
    QCoro::Task<ApiResult<SignInResult>> signIn(QString username, QString password);
    QCoro::Task<ApiResult<SignInResult>> signInWithGoogle(QString idToken, QString lang);
    QCoro::Task<CommandResult> signOut();
    QCoro::Task<ApiResult<SessionUser>> updateProfile(
        QString displayName, QString username, QString lang, QString themeMode);
    QCoro::Task<ApiResult<JsonObject>> fetchUiPrefs();
    QCoro::Task<ApiResult<JsonObject>> saveUiPrefs(JsonObject prefs);
    QCoro::Task<ApiResult<AccountSystemsStatus>> fetchAccountSystems();

    // --- push tokens (the desktop has none; the endpoints are complete all the
    // same)
    QCoro::Task<ApiResult<JsonObject>> registerPushToken(QString appVersion, QString buildNumber, QString token);
    QCoro::Task<ApiResult<JsonObject>> unregisterPushToken(QString token);

    // --- announcements, collections, locations
    QCoro::Task<ApiResult<QList<Announcement>>> announcements(QString system);
    QCoro::Task<CommandResult> dismissAnnouncement(qint64 id);
    QCoro::Task<ApiResult<PendingCollections>> fetchPendingCollections(bool all = false);
    // The user names that have a saved location on the router.
    QCoro::Task<ApiResult<QStringList>> listLocations(QString routerId);

    // --- reseller data of the own system
    QCoro::Task<ApiResult<ResellerDashboard>> fetchResellerDashboard(QString routerId);
    QCoro::Task<ApiResult<SubscriberView>> fetchSubscriberView(QString routerId, QString view);
    QCoro::Task<ApiResult<WhatsAppTemplates>> whatsappTemplates(QString routerId);
    QCoro::Task<ApiResult<DeviceAlertSettings>> fetchDeviceAlertSettings();
    QCoro::Task<ApiResult<DeviceAlertSettings>> saveDeviceAlertSettings(JsonObject changes);

    // --- debts
    QCoro::Task<ApiResult<DebtsSnapshot>> fetchDebts(QString routerId);
    QCoro::Task<CommandResult> markMonthPaid(
        QString routerId, QString username, QString monthKey, QString rowUsername, QString clientOpId);
    QCoro::Task<CommandResult> markSpecialPaid(QString routerId, QString username, QString debtId, QString clientOpId);
    QCoro::Task<CommandResult> payRemaining(
        QString routerId, QString username, QString clientOpId, std::optional<qint64> expectedFull);
    // Success value: the WhatsApp receipt status ("wa"), empty when absent.
    QCoro::Task<ApiResult<QString>> applyPartialPayment(
        QString routerId, QString username, qint64 amountFull, QString clientOpId, QString waPhone, QString waMessage);
    QCoro::Task<CommandResult> addSpecialDebt(QString routerId, QString username, qint64 amountFull, QString note,
        QString displayName, QString phoneNumber, QString clientOpId);

private:
    std::shared_ptr<BackendClient> m_client;
};

} // namespace orvex
