#include "app/data/whatsapp_link.h"

#include "app/base/json_read.h"
#include "app/net/session_user.h"

using namespace Qt::StringLiterals;

namespace orvex {

namespace {

QString waDigitsOf(QStringView text)
{
    QString digits;
    for (const QChar c : text) {
        if (c >= u'0' && c <= u'9')
            digits.append(c);
    }
    return digits;
}

} // namespace

WhatsAppSession WhatsAppSession::fromJson(const JsonObject& j)
{
    const JsonValue* status = member(j, "status");
    WhatsAppSession s;
    s.status = !status || status->is_null() ? u"error"_s : textOf(status);
    s.qr = textOf(member(j, "qr"));
    s.phone = textOf(member(j, "phone"));
    s.savedPhone = textOf(member(j, "saved_phone"));
    s.linkLost = textOf(member(j, "link_lost"));
    return s;
}

WhatsAppSession WhatsAppSession::idle()
{
    WhatsAppSession s;
    s.status = u"idle"_s;
    return s;
}

WhatsAppAlertSetup WhatsAppAlertSetup::fromJson(const JsonObject& j)
{
    return {flexibleBool(member(j, "enable_expiry_alert")), textOf(member(j, "expiry_template")),
        flexibleBool(member(j, "enable_activation_alert")), textOf(member(j, "activation_template"))};
}

WhatsAppPairing WhatsAppPairing::fromJson(const JsonObject& j)
{
    return {textOf(member(j, "code"))};
}

QString normalizeWhatsAppPhone(QStringView text)
{
    QString digits = waDigitsOf(text);
    if (digits.startsWith(u"00") && digits.size() >= 12)
        digits.remove(0, 2);
    if (digits.startsWith(u"9640"))
        return u"964"_s + digits.mid(4);
    if (digits.startsWith(u"07"))
        return u"964"_s + digits.mid(1);
    if (digits.size() == 10 && digits.startsWith(u'7'))
        return u"964"_s + digits;
    return digits;
}

QString formatWhatsAppPhone(QStringView text)
{
    const QString digits = waDigitsOf(text);
    if (digits.size() == 13 && digits.startsWith(u"964"))
        return u"+964 "_s + digits.mid(3, 3) + u' ' + digits.mid(6, 3) + u' ' + digits.mid(9, 4);
    if (digits.isEmpty())
        return {};
    return u'+' + digits;
}

QString waLinkPhoneKey(const std::optional<SessionUser>& user)
{
    return u"wa_link_phone_v1:"_s + (user ? user->id : QString());
}

} // namespace orvex
