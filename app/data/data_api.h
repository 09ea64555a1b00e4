#pragma once

#include "app/data/whatsapp_campaign.h"
#include "app/data/whatsapp_link.h"
#include "app/data/whatsapp_templates.h"
#include "app/net/area_api.h"

namespace orvex {

// Push tokens and WhatsApp: the endpoints of the messaging area.
class DataApi : public AreaApi
{
public:
    using AreaApi::AreaApi;

    // The desktop has no push token; the endpoints are complete all the same.
    QCoro::Task<ApiResult<JsonObject>> registerPushToken(
        const QString& appVersion, const QString& buildNumber, const QString& token) const;
    QCoro::Task<ApiResult<JsonObject>> unregisterPushToken(const QString& token) const;

    QCoro::Task<ApiResult<WhatsAppTemplates>> whatsappTemplates(const QString& routerId) const;
    // The partial receipt's switch and text are sent only when given.
    QCoro::Task<ApiResult<WhatsAppTemplates>> saveWhatsAppTemplates(const QString& clearTemplate,
        const QString& reminderTemplate, const QString& routerId, bool sendOnClear,
        const std::optional<QString>& partialTemplate = std::nullopt,
        std::optional<bool> sendOnPartial = std::nullopt) const;

    // The manager's WhatsApp link and the alerts of each management system ("orvex", "earthlink",
    // "sas4").
    QCoro::Task<ApiResult<WhatsAppSession>> whatsappSession() const;
    QCoro::Task<ApiResult<WhatsAppSession>> whatsappStartQr() const;
    // The phone is sent normalised.
    QCoro::Task<ApiResult<WhatsAppPairing>> whatsappPair(const QString& phone) const;
    QCoro::Task<ApiResult<JsonObject>> whatsappLogout() const;
    QCoro::Task<ApiResult<WhatsAppAlertSetup>> whatsappSetupGet(const QString& system) const;
    QCoro::Task<ApiResult<WhatsAppAlertSetup>> whatsappSetupSave(const QString& system, bool enableExpiryAlert,
        const QString& expiryTemplate, bool enableActivationAlert, const QString& activationTemplate) const;

    // The debt-reminder campaign. A reply without a "campaign" object is a success without one;
    // without an id the backend answers with the account's current campaign.
    QCoro::Task<ApiResult<std::optional<WhatsAppCampaign>>> whatsappCampaign(const QString& id = {}) const;
    // `recipientsJson`: `campaignRecipientsJson` of the finished messages.
    QCoro::Task<ApiResult<std::optional<WhatsAppCampaign>>> startWhatsAppCampaign(
        const QString& routerId, const QString& recipientsJson) const;
    QCoro::Task<ApiResult<std::optional<WhatsAppCampaign>>> cancelWhatsAppCampaign(const QString& id) const;
};

} // namespace orvex
