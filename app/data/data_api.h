#pragma once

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
};

} // namespace orvex
