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
    MultipartForm form;
    form.addField(u"token"_s, token);
    form.addField(u"platform"_s, u"android"_s);
    form.addField(u"op"_s, u"add"_s);
    if (!appVersion.isEmpty())
        form.addField(u"app_version"_s, appVersion);
    if (!buildNumber.isEmpty())
        form.addField(u"build_number"_s, buildNumber);
    return runRequest<JsonObject>(
        call(forSessionSystem(ApiRequest::postForm(u"orvex-api/devices/register_fcm.php"_s, std::move(form)))),
        &wholeData);
}

QCoro::Task<ApiResult<JsonObject>> DataApi::unregisterPushToken(const QString& token) const
{
    MultipartForm form;
    form.addField(u"token"_s, token);
    form.addField(u"op"_s, u"remove"_s);
    return runRequest<JsonObject>(
        call(forSessionSystem(ApiRequest::postForm(u"orvex-api/devices/register_fcm.php"_s, std::move(form)))),
        &wholeData);
}

QCoro::Task<ApiResult<WhatsAppTemplates>> DataApi::whatsappTemplates(const QString& routerId) const
{
    return runRequest<WhatsAppTemplates>(
        call(forSessionSystem(ApiRequest::get(u"orvex-api/whatsapp/get_settings.php"_s, {{u"router_id"_s, routerId}}))),
        &WhatsAppTemplates::fromJson);
}

} // namespace orvex
