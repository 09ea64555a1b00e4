// The devices area as far as the program uses it today: the device alert settings and the
// registration of push tokens.

#include "sample_backend/routes.h"
#include "sample_backend/wire.h"

using namespace Qt::StringLiterals;

namespace orvex::sample {

namespace {

json::object alertSettingsJson(const AlertSettings& s)
{
    json::object o;
    o["enabled"] = s.enabled;
    o["offline_threshold_sec"] = s.offlineThresholdSec;
    o["notify_via_whatsapp"] = s.notifyViaWhatsapp;
    o["notify_via_app"] = s.notifyViaApp;
    o["notify_on_recovery"] = s.notifyOnRecovery;
    o["whatsapp_phone"] = text(s.whatsappPhone);
    o["updated_at"] = s.updatedAt;
    return o;
}

Reply alertSettings(const Call& call)
{
    return Reply::success(alertSettingsJson(call.world.alertSettings(call.ownerId)));
}

Reply saveAlertSettings(const Call& call)
{
    AlertSettings& s = call.world.alertSettings(call.ownerId);
    const auto boolean = [&](std::string_view key, bool& target) -> std::optional<Reply> {
        const json::value* v = call.request.jsonMember(key);
        if (!v)
            return std::nullopt;
        if (!v->is_bool())
            return Reply::unprocessable(
                u"\""_s + QString::fromLatin1(key.data(), qsizetype(key.size())) + u"\" must be true or false."_s);
        target = v->get_bool();
        return std::nullopt;
    };
    for (const auto& [key, target] : {std::pair<std::string_view, bool*>{"enabled", &s.enabled},
             {"notify_via_whatsapp", &s.notifyViaWhatsapp}, {"notify_on_recovery", &s.notifyOnRecovery}}) {
        if (auto refused = boolean(key, *target))
            return *refused;
    }
    if (const json::value* v = call.request.jsonMember("offline_threshold_sec")) {
        if (!v->is_number())
            return Reply::unprocessable(u"\"offline_threshold_sec\" must be a number."_s);
        const int seconds = int(v->to_number<double>());
        if (seconds < 30 || seconds > 86400)
            return Reply::unprocessable(u"The threshold must lie between 30 s and a day."_s);
        s.offlineThresholdSec = seconds;
    }
    if (const json::value* v = call.request.jsonMember("whatsapp_phone"))
        s.whatsappPhone = scalarText(*v).trimmed();
    s.updatedAt = call.world.now().toSecsSinceEpoch();
    return Reply::success(alertSettingsJson(s), u"Saved."_s);
}

Reply registerPushToken(const Call& call)
{
    const QString token = call.text(u"token").trimmed();
    if (token.isEmpty())
        return Reply::missingField(u"token"_s);
    const QString op = call.text(u"op").trimmed();
    json::object data;
    data["registered"] = op != u"remove";
    return Reply::success(std::move(data));
}

} // namespace

void addDeviceRoutes(Routes& routes)
{
    routes.get(u"orvex-api/devices/alert_settings.php"_s, Access::manager, alertSettings);
    routes.postJson(u"orvex-api/devices/alert_settings.php"_s, Access::manager, saveAlertSettings);
    routes.post(u"orvex-api/devices/register_fcm.php"_s, Access::signedIn, registerPushToken);
}

} // namespace orvex::sample
