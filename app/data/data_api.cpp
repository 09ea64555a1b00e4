#include "app/data/data_api.h"

using namespace Qt::StringLiterals;

namespace orvex {

namespace {

JsonObject wholeData(const JsonObject& data)
{
    return data;
}

} // namespace

QCoro::Task<ApiResult<JsonObject>> DataApi::registerPushToken(
    const QString& appVersion, const QString& buildNumber, const QString& token) const
{
    JsonObject body;
    body["token"] = jsonString(token);
    body["platform"] = "android";
    body["op"] = "add";
    if (!appVersion.isEmpty())
        body["app_version"] = jsonString(appVersion);
    if (!buildNumber.isEmpty())
        body["build_number"] = jsonString(buildNumber);
    return runRequest<JsonObject>(
        call(forSessionSystem(ApiRequest::post(u"orvex-api/devices/register_fcm.php"_s, std::move(body)))), &wholeData);
}

QCoro::Task<ApiResult<JsonObject>> DataApi::unregisterPushToken(const QString& token) const
{
    JsonObject body;
    body["token"] = jsonString(token);
    body["op"] = "remove";
    return runRequest<JsonObject>(
        call(forSessionSystem(ApiRequest::post(u"orvex-api/devices/register_fcm.php"_s, std::move(body)))), &wholeData);
}

QCoro::Task<ApiResult<WhatsAppTemplates>> DataApi::whatsappTemplates(const QString& routerId) const
{
    return runRequest<WhatsAppTemplates>(
        call(forSessionSystem(ApiRequest::get(u"orvex-api/whatsapp/get_settings.php"_s, {{u"router_id"_s, routerId}}))),
        &WhatsAppTemplates::fromJson);
}

} // namespace orvex
