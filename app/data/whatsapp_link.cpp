/*
 * Reads the answers about linking a WhatsApp number and turns phones, pairing codes, errors and
 * link states into what the screen shows. The functions keep no state and depend only on their
 * arguments and the app's text table. Both phone functions first reduce their input to digits, one
 * to get the form with a country code, the other to lay a number out for reading. linkStatusLook()
 * tests the session's status from specific to general, and its last return takes whatever is left.
 */
#include "app/data/whatsapp_link.h"

#include "app/base/json_read.h"
#include "app/base/texts.h"
#include "app/net/api_result.h"
#include "app/net/session_user.h"

using namespace Qt::StringLiterals;

namespace orvex {

namespace {

QString waDigitsOf(QStringView text)
{
    QString digits;
    for (const QChar c : text) {
        // Only the ASCII digits pass; a plus sign, spaces, dashes and digits of other scripts are
        // dropped.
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
    // A missing or null status becomes an error, which linkStatusLook() shows through its last
    // return.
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
    // The values are matched by position, so their order has to follow the order of the struct's
    // fields.
    return {flexibleBool(member(j, "enable_expiry_alert")), textOf(member(j, "expiry_template")),
        flexibleBool(member(j, "enable_activation_alert")), textOf(member(j, "activation_template"))};
}

WhatsAppPairing WhatsAppPairing::fromJson(const JsonObject& j)
{
    return {textOf(member(j, "code"))};
}

// Brings the usual ways of writing an Iraqi mobile number to 964 and ten digits. 07700000000,
// 7700000000, 96407700000000 and 009647700000000 all give 9647700000000. Other numbers come back
// as bare digits, and text without digits gives an empty string.
QString normalizeWhatsAppPhone(QStringView text)
{
    QString digits = waDigitsOf(text);
    // Done before the other tests, so that 00964 and 009640 are then handled like 964 and 9640.
    // Fewer than 12 digits keep their zeros.
    if (digits.startsWith(u"00") && digits.size() >= 12)
        digits.remove(0, 2);
    // Drops the zero of the local form left after the country code: mid(4) skips "9640".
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
    // 9647700000000 becomes +964 770 000 0000. Any other length or country code gets just a plus
    // sign in front.
    if (digits.size() == 13 && digits.startsWith(u"964"))
        return u"+964 "_s + digits.mid(3, 3) + u' ' + digits.mid(6, 3) + u' ' + digits.mid(9, 4);
    // Without this, a session with no phone would show a lone plus sign.
    if (digits.isEmpty())
        return {};
    return u'+' + digits;
}

QString waLinkPhoneKey(const std::optional<SessionUser>& user)
{
    // The user's id is part of the key, so each account has its own entry; with no user the key is
    // the prefix alone.
    return u"wa_link_phone_v1:"_s + (user ? user->id : QString());
}

QString pairErrorText(const ApiError& error, const QString& language)
{
    const bool arabic = language == u"ar";
    // The backend's own code decides before any guess from the message text.
    if (error.blocked == u"already_linked")
        return arabic ? u"الواتساب مرتبط بالفعل."_s : u"WhatsApp is already linked."_s;
    // The words searched for are in lower case, so the message is lowered once for all tests.
    const QString message = error.message.toLower();
    const auto holds = [&message](std::initializer_list<const char16_t*> words) {
        return std::any_of(words.begin(), words.end(), [&message](const char16_t* w) { return message.contains(w); });
    };
    if (holds({u"valid phone", u"invalid phone"}))
        return appText(language, "wa_link_bad_number");
    // Comes before the timeout test, so a message such as "bridge timed out" reads as unreachable
    // and not as a slow answer.
    if (holds({u"unreachable", u"malformed", u"bridge"}))
        return appText(language, "wa_bridge_unreachable");
    if (holds({u"timed out", u"timeout", u"connection closed"}))
        return arabic ? u"تأخّر واتساب في الرد. حاول مجدداً بعد لحظة."_s
                      : u"WhatsApp took too long to answer. Try again in a moment."_s;
    // A message that matches nothing is shown as it came, in its original case.
    return error.message;
}

QString pairingCodeForDisplay(const QString& code)
{
    // Only a code of eight characters is split, ABCD1234 into ABCD-1234; any other length is shown
    // unchanged.
    if (code.size() != 8)
        return code;
    return code.left(4) + u'-' + code.mid(4);
}

LinkStatusLook linkStatusLook(const std::optional<WhatsAppSession>& session, const QString& language)
{
    const bool arabic = language == u"ar";
    const auto pick = [arabic](const QString& ar, const QString& en) { return arabic ? ar : en; };
    // No session read yet looks the same as one that is starting up.
    if (!session || session->status == u"initializing")
        return {LinkTone::grey, appText(language, "wa_initializing"), {}};
    const QString& status = session->status;
    if (status == u"connected")
        return {LinkTone::green, appText(language, "wa_connected"), formatWhatsAppPhone(session->phone)};
    if (status == u"scan_needed" && !session->qr.isEmpty())
        return {LinkTone::accent, appText(language, "wa_scan_qr_title"),
            pick(u"من واتساب على هاتف آخر: الأجهزة المرتبطة ← ربط جهاز"_s,
                u"From WhatsApp on another phone: Linked devices → Link a device"_s)};
    if (status == u"pairing")
        return {LinkTone::amber, appText(language, "wa_link_pending"),
            pick(u"أدخل الكود في واتساب، أو اطلب كوداً جديداً"_s, u"Type the code in WhatsApp, or ask for a new one"_s)};
    if (status == u"reconnecting")
        return {LinkTone::amber, pick(u"جارٍ إعادة الاتصال بواتساب…"_s, u"Reconnecting to WhatsApp…"_s),
            pick(u"انقطاع قصير يعود منه وحده. الرسائل تنتظر وتُرسل فور عودته."_s,
                u"A short drop it recovers from by itself. Messages wait and go out the moment it is back."_s)};
    // Has to stand before the plain idle case, which would otherwise show a lost link as a number
    // that was never linked.
    if (status == u"idle" && !session->linkLost.isEmpty()) {
        const QString title = pick(u"انقطع ربط الواتساب"_s, u"WhatsApp was unlinked"_s);
        if (session->linkLost == u"forbidden")
            return {LinkTone::red, title,
                pick(u"رفض واتساب هذا الربط. أعد ربط رقمك لتعود الرسائل التلقائية."_s,
                    u"WhatsApp refused this link. Link your number again to bring the automatic messages back."_s)};
        // Every reason other than "forbidden" is explained as a removal from the phone.
        return {LinkTone::red, title,
            pick(u"أُلغي الربط من هاتفك. أعد ربط رقمك لتعود الرسائل التلقائية."_s,
                u"The link was removed from your phone. Link your number again to bring the automatic messages back."_s)};
    }
    if (status == u"idle")
        return {LinkTone::grey, appText(language, "wa_disconnected"),
            pick(u"اربط رقمك لإرسال الرسائل التلقائية"_s, u"Link your number to send automatic messages"_s)};
    // Reached by the "error" status that fromJson() fills in, and by any status not known here.
    return {
        LinkTone::red, appText(language, "wa_bridge_unreachable"), pick(u"حاول بعد قليل"_s, u"Try again shortly"_s)};
}

} // namespace orvex
