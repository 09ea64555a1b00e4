// WhatsApp debt-message settings of a router: whatsapp/get_settings and save_settings. The sample
// world has no WhatsApp link, so nothing is ever sent.

#include "sample_backend/routes.h"
#include "sample_backend/wire.h"

using namespace Qt::StringLiterals;

namespace orvex::sample {

namespace {

json::object whatsappSettingsJson(const WhatsAppSettings& s)
{
    // The backend writes these flags as 1 and 0.
    json::object o;
    o["send_on_clear"] = s.sendOnClear ? 1 : 0;
    o["clear_template"] = text(s.clearTemplate);
    o["reminder_template"] = text(s.reminderTemplate);
    o["send_on_partial"] = s.sendOnPartial ? 1 : 0;
    o["partial_template"] = text(s.partialTemplate);
    return o;
}

Reply whatsappSettings(const Call& call)
{
    if (auto refused = call.refuseRouter())
        return *refused;
    if (auto refused = call.refuseUnless(u"send_messages"_s))
        return *refused;
    return Reply::success(whatsappSettingsJson(call.world.whatsappSettings(call.router()->id)));
}

Reply whatsappSaveSettings(const Call& call)
{
    if (auto refused = call.refuseRouter())
        return *refused;
    if (auto refused = call.refuseUnless(u"send_messages"_s))
        return *refused;
    WhatsAppSettings& s = call.world.whatsappSettings(call.router()->id);
    s.sendOnClear = call.text(u"send_on_clear") == u"1";
    s.clearTemplate = call.text(u"clear_template");
    s.reminderTemplate = call.text(u"reminder_template");
    if (call.request.field(u"send_on_partial"))
        s.sendOnPartial = call.text(u"send_on_partial") == u"1";
    if (call.request.field(u"partial_template"))
        s.partialTemplate = call.text(u"partial_template");
    return Reply::success(whatsappSettingsJson(s), u"Saved."_s);
}

// Receipts and messages: the sample world has no WhatsApp link, so it says so.
Reply sendMessage(const Call& call)
{
    if (auto refused = call.refuseUnless(u"send_messages"_s))
        return *refused;
    if (call.text(u"phone").trimmed().isEmpty())
        return Reply::missingField(u"phone"_s);
    if (call.text(u"message").trimmed().isEmpty())
        return Reply::missingField(u"message"_s);
    return Reply::unprocessable(u"WhatsApp is not linked."_s);
}

} // namespace

void addWhatsAppRoutes(Routes& routes)
{
    routes.get(u"orvex-api/whatsapp/get_settings.php"_s, Access::signedIn, whatsappSettings);
    routes.post(u"orvex-api/whatsapp/save_settings.php"_s, Access::signedIn, whatsappSaveSettings);
    routes.post(u"orvex-api/whatsapp/send_message.php"_s, Access::signedIn, sendMessage);
}

} // namespace orvex::sample
