/*
 * Turns each messaging call into one request: a query or multipart form is built, aimed through
 * forSessionSystem or forRouter, passed to call, and the reply is read by the parser given to
 * runRequest. None of the methods is a coroutine itself; each returns runRequest's task, so the
 * reference arguments are read before the method returns. Optional values that are not given are
 * left out of the request. The campaign requests share one path, where an "action" field tells a
 * start from a cancel.
 */
#include "app/data/data_api.h"

#include "app/base/json_read.h"

using namespace Qt::StringLiterals;

namespace orvex {

namespace {

// Parser for the endpoints whose reply has no type of its own: the data reaches the caller
// unchanged.
JsonObject wholeData(const JsonObject& data)
{
    return data;
}

QString oneOrZero(bool on)
{
    return on ? u"1"_s : u"0"_s;
}

// The own system is the backend's default: its setup names no system.
bool namesWhatsAppSystem(const QString& system)
{
    return system != u"orvex";
}

const QString kCampaignPath = u"orvex-api/whatsapp/campaign.php"_s;

// The optional inside a successful result means "no campaign", while a failed call shows in the
// ApiResult around it, so callers have two layers to check.
std::optional<WhatsAppCampaign> campaignOf(const JsonObject& data)
{
    if (const JsonObject* campaign = objectIfAny(data, "campaign"))
        return WhatsAppCampaign::fromJson(*campaign);
    return std::nullopt;
}

} // namespace

QCoro::Task<ApiResult<JsonObject>> DataApi::registerPushToken(
    const QString& appVersion, const QString& buildNumber, const QString& token) const
{
    MultipartForm form;
    form.addField(u"token"_s, token);
    form.addField(u"platform"_s, u"android"_s);
    form.addField(u"op"_s, u"add"_s);
    // An empty version or build number leaves its field out instead of sending a blank one.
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
    // The endpoint is the same as for registering; "op" decides between "add" and "remove", and
    // the token names the entry to drop.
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

QCoro::Task<ApiResult<WhatsAppTemplates>> DataApi::saveWhatsAppTemplates(const QString& clearTemplate,
    const QString& reminderTemplate, const QString& routerId, bool sendOnClear,
    const std::optional<QString>& partialTemplate, std::optional<bool> sendOnPartial) const
{
    MultipartForm form;
    form.addField(u"router_id"_s, routerId);
    form.addField(u"send_on_clear"_s, oneOrZero(sendOnClear));
    form.addField(u"clear_template"_s, clearTemplate);
    form.addField(u"reminder_template"_s, reminderTemplate);
    // No value and false differ here: nullopt leaves the field out, while false sends "0". A
    // partial text that is given but empty is likewise still sent.
    if (sendOnPartial)
        form.addField(u"send_on_partial"_s, oneOrZero(*sendOnPartial));
    if (partialTemplate)
        form.addField(u"partial_template"_s, *partialTemplate);
    return runRequest<WhatsAppTemplates>(
        call(forSessionSystem(ApiRequest::postForm(u"orvex-api/whatsapp/save_settings.php"_s, std::move(form)))),
        &WhatsAppTemplates::fromJson);
}

QCoro::Task<ApiResult<WhatsAppSession>> DataApi::whatsappSession() const
{
    return runRequest<WhatsAppSession>(
        call(forSessionSystem(ApiRequest::get(u"orvex-api/whatsapp/session.php"_s))), &WhatsAppSession::fromJson);
}

QCoro::Task<ApiResult<WhatsAppSession>> DataApi::whatsappStartQr() const
{
    // Starting takes no values, so the form is empty, but it still goes out as a POST, unlike the
    // session query above.
    return runRequest<WhatsAppSession>(
        call(forSessionSystem(ApiRequest::postForm(u"orvex-api/whatsapp/start_qr.php"_s, MultipartForm()))),
        &WhatsAppSession::fromJson);
}

QCoro::Task<ApiResult<WhatsAppPairing>> DataApi::whatsappPair(const QString& phone) const
{
    MultipartForm form;
    form.addField(u"phone_number"_s, normalizeWhatsAppPhone(phone));
    return runRequest<WhatsAppPairing>(
        call(forSessionSystem(ApiRequest::postForm(u"orvex-api/whatsapp/pair.php"_s, std::move(form)))),
        &WhatsAppPairing::fromJson);
}

QCoro::Task<ApiResult<JsonObject>> DataApi::whatsappLogout() const
{
    MultipartForm form;
    form.addField(u"op"_s, u"logout"_s);
    ApiRequest request = ApiRequest::postForm(u"orvex-api/whatsapp/session.php"_s, std::move(form));
    // "op" goes in the query as well as in the form. The assignment replaces the whole query, so
    // it has to come before forSessionSystem, or it would drop anything added there.
    request.query = {{u"op"_s, u"logout"_s}};
    return runRequest<JsonObject>(call(forSessionSystem(std::move(request))), &wholeData);
}

QCoro::Task<ApiResult<WhatsAppAlertSetup>> DataApi::whatsappSetupGet(const QString& system) const
{
    QList<std::pair<QString, QString>> query;
    // "sas4" gives the query system=sas4, while "orvex" leaves the query empty.
    if (namesWhatsAppSystem(system))
        query.append({u"system"_s, system});
    return runRequest<WhatsAppAlertSetup>(
        call(forSessionSystem(ApiRequest::get(u"orvex-api/whatsapp/setup_get.php"_s, std::move(query)))),
        &WhatsAppAlertSetup::fromJson);
}

QCoro::Task<ApiResult<WhatsAppAlertSetup>> DataApi::whatsappSetupSave(const QString& system, bool enableExpiryAlert,
    const QString& expiryTemplate, bool enableActivationAlert, const QString& activationTemplate) const
{
    MultipartForm form;
    // The same rule as in whatsappSetupGet, so that reading and saving name a system in the same
    // way.
    if (namesWhatsAppSystem(system))
        form.addField(u"system"_s, system);
    // Both switches and both texts go with each save, so a caller that changes one has to pass the
    // present values of the others.
    form.addField(u"enable_expiry_alert"_s, oneOrZero(enableExpiryAlert));
    form.addField(u"expiry_template"_s, expiryTemplate);
    form.addField(u"enable_activation_alert"_s, oneOrZero(enableActivationAlert));
    form.addField(u"activation_template"_s, activationTemplate);
    return runRequest<WhatsAppAlertSetup>(
        call(forSessionSystem(ApiRequest::postForm(u"orvex-api/whatsapp/setup_save.php"_s, std::move(form)))),
        &WhatsAppAlertSetup::fromJson);
}

QCoro::Task<ApiResult<std::optional<WhatsAppCampaign>>> DataApi::whatsappCampaign(const QString& id) const
{
    QList<std::pair<QString, QString>> query;
    if (!id.isEmpty())
        query.append({u"id"_s, id});
    ApiRequest request = ApiRequest::get(kCampaignPath, query);
    // A poll that fails is asked again by the next tick.
    request.once();
    return runRequest<std::optional<WhatsAppCampaign>>(call(forSessionSystem(std::move(request))), &campaignOf);
}

QCoro::Task<ApiResult<std::optional<WhatsAppCampaign>>> DataApi::startWhatsAppCampaign(
    const QString& routerId, const QString& recipientsJson) const
{
    MultipartForm form;
    form.addField(u"action"_s, u"start"_s);
    form.addField(u"router_id"_s, routerId);
    form.addField(u"recipients"_s, recipientsJson);
    ApiRequest request = ApiRequest::postForm(kCampaignPath, std::move(form));
    // A start is never sent twice: a repeat would message every debtor again.
    request.once();
    // Aimed by the given router through forRouter, where the other methods here go by the
    // session's system.
    return runRequest<std::optional<WhatsAppCampaign>>(call(forRouter(std::move(request), routerId)), &campaignOf);
}

QCoro::Task<ApiResult<std::optional<WhatsAppCampaign>>> DataApi::cancelWhatsAppCampaign(const QString& id) const
{
    MultipartForm form;
    form.addField(u"action"_s, u"cancel"_s);
    form.addField(u"id"_s, id);
    // No once() here, unlike a start: a repeated cancel names the same campaign by its id.
    return runRequest<std::optional<WhatsAppCampaign>>(
        call(forSessionSystem(ApiRequest::postForm(kCampaignPath, std::move(form)))), &campaignOf);
}

} // namespace orvex
