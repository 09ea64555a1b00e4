/*
 * Reads a campaign from the backend's JSON, picks the wording and tone that show it, and builds
 * the reminder texts and recipients array for a start request. Nothing but one constant list is
 * kept between calls; the language or its looked-up texts come in as arguments. The status line
 * takes its time left from the campaign's waiting and queued counts, which also drive the
 * progress. For a start, each debtor's items and the template become one message, and the finished
 * messages are then packed into JSON.
 */
#include "app/data/whatsapp_campaign.h"

#include "app/base/json_read.h"
#include "app/base/texts.h"
#include "app/data/whatsapp_placeholders.h"
#include "app/debts/receipts.h"

#include <cmath>

using namespace Qt::StringLiterals;

namespace orvex {

namespace {

QString pickText(const QString& language, const QString& arabic, const QString& english)
{
    return pickByLanguage(language, arabic, english);
}

void putText(JsonObject& o, std::string_view key, const QString& value)
{
    setText(o, key, value);
}

} // namespace

CampaignRecipient CampaignRecipient::fromJson(const JsonObject& j)
{
    CampaignRecipient r;
    r.username = textOf(member(j, "u"));
    r.name = textOf(member(j, "n"));
    r.phone = textOf(member(j, "p"));
    // A recipient without a state counts as waiting, the same default the struct has.
    r.state = textOr(member(j, "s"), u"waiting"_s);
    r.error = textOf(member(j, "e"));
    return r;
}

WhatsAppCampaign WhatsAppCampaign::fromJson(const JsonObject& j)
{
    WhatsAppCampaign c;
    c.id = textOf(member(j, "id"));
    // The fallback is a finished campaign: without a status, isRunning() stays false and no
    // polling starts from it.
    c.status = textOr(member(j, "status"), u"done"_s);
    c.note = textOf(member(j, "note"));
    c.total = truncatedNumberOr(member(j, "total"), 0);
    if (const JsonObject* counts = objectIfAny(j, "counts")) {
        // State names are kept as they come, so an unfamiliar one is stored too, but remaining()
        // looks only at waiting and queued.
        for (const auto& entry : *counts)
            c.counts.insert(QString::fromUtf8(entry.key().data(), qsizetype(entry.key().size())),
                intFromNumberOrText(&entry.value()));
    }
    c.items = readObjectList<CampaignRecipient>(arrayIfAny(j, "items"), &CampaignRecipient::fromJson);
    return c;
}

double WhatsAppCampaign::progress() const
{
    // Keeps an empty campaign from dividing by zero.
    if (total <= 0)
        return 0.0;
    // Whatever is no longer waiting or queued counts as done, failed and skipped ones included.
    // With 40 in total, 9 waiting and 1 queued, this gives 30 / 40 = 0.75.
    return double(total - remaining()) / double(total);
}

QString campaignStateLabel(const QString& state, const QString& language)
{
    if (state == u"sent")
        return pickText(language, u"وصلت"_s, u"Delivered"_s);
    if (state == u"queued")
        return pickText(language, u"جارٍ الإرسال…"_s, u"Sending…"_s);
    if (state == u"failed")
        return pickText(language, u"لم تصل"_s, u"Not delivered"_s);
    if (state == u"skipped")
        return pickText(language, u"تم تخطيها"_s, u"Skipped"_s);
    if (state == u"cancelled")
        return pickText(language, u"أُلغيت"_s, u"Cancelled"_s);
    return pickText(language, u"بانتظار دورها"_s, u"Waiting"_s);
}

QString campaignChipLabel(const QString& state, const QString& language)
{
    if (state == u"queued")
        return pickText(language, u"جارٍ الإرسال"_s, u"Sending"_s);
    return campaignStateLabel(state, language);
}

CampaignTone campaignStateTone(const QString& state)
{
    if (state == u"sent")
        return CampaignTone::green;
    if (state == u"queued")
        return CampaignTone::accent;
    if (state == u"failed")
        return CampaignTone::red;
    if (state == u"skipped")
        return CampaignTone::amber;
    // Waiting and cancelled share this tone, so only the label tells them apart.
    return CampaignTone::grey;
}

const QStringList& campaignCountedStates()
{
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid for callers.
    static const QStringList states{u"sent"_s, u"queued"_s, u"waiting"_s, u"failed"_s, u"skipped"_s, u"cancelled"_s};
    return states;
}

QString campaignErrorText(const QString& error, const QString& language)
{
    if (error == u"invalid_phone")
        return pickText(language, u"رقم غير صالح"_s, u"Invalid number"_s);
    if (error == u"not_on_whatsapp")
        return pickText(language, u"الرقم ليس على واتساب"_s, u"Not on WhatsApp"_s);
    if (error == u"duplicate")
        return pickText(language, u"أُرسلت له نفس الرسالة قبل قليل"_s, u"Just sent the same message"_s);
    if (error == u"expired")
        return pickText(language, u"انتهت مهلة الإرسال"_s, u"Timed out"_s);
    if (error == u"lost")
        return pickText(language, u"غير معروف — أُلغي ربط الواتساب"_s, u"Unknown — WhatsApp was unlinked"_s);
    if (error == u"send_failed")
        return pickText(language, u"تعذّر الإرسال"_s, u"Could not send"_s);
    return {};
}

CampaignStatusLine campaignStatusLine(const WhatsAppCampaign& campaign, const QString& language)
{
    // The note is looked at only while the campaign runs; one left on a finished campaign has no
    // effect. Both holds come before the estimate, because a time left would mislead while nothing
    // is going out.
    if (campaign.isRunning()) {
        if (campaign.note == u"not_connected")
            return {pickText(language, u"متوقف: الواتساب غير متصل. يستأنف تلقائياً عند عودة الاتصال."_s,
                        u"Held: WhatsApp is not connected. It resumes by itself when it is back."_s),
                CampaignTone::amber};
        if (campaign.note == u"limit")
            return {
                pickText(language, u"استراحة: بلغ حد 60 رسالة في الساعة لحماية رقمك. يستأنف تلقائياً."_s,
                    u"Resting: the 60-an-hour limit that protects your number was reached. It resumes by itself."_s),
                CampaignTone::amber};
        const QString left = estimateSendingTime(campaign.remaining(), language);
        return {pickText(language, u"جارٍ الإرسال بهدوء لحماية رقمك — المتبقي "_s + left + u"."_s,
                    u"Sending calmly to protect your number — "_s + left + u" left."_s),
            CampaignTone::accent};
    }
    if (campaign.status == u"cancelled")
        return {pickText(language, u"أُوقف الإرسال."_s, u"Sending was stopped."_s), CampaignTone::red};
    // Every status other than running and cancelled ends here, so an unfamiliar one reads as
    // complete.
    return {pickText(language, u"اكتمل الإرسال."_s, u"Sending is complete."_s), CampaignTone::green};
}

QString campaignRecipientsJson(const QList<CampaignOutgoing>& recipients)
{
    JsonArray list;
    list.reserve(size_t(recipients.size()));
    for (const CampaignOutgoing& r : recipients) {
        JsonObject o;
        putText(o, "u", r.username);
        // The same fallback as CampaignRecipient::shownName(), so "n" is empty only when the user
        // name is empty too.
        putText(o, "n", r.name.isEmpty() ? r.username : r.name);
        putText(o, "p", r.phone);
        putText(o, "m", r.message);
        list.emplace_back(std::move(o));
    }
    return writeJsonText(JsonValue(std::move(list)));
}

QString reminderMessageFor(
    const Debtor& debtor, const QString& canonicalTemplate, const QString& currency, const QString& specialNote)
{
    QString details;
    for (const DebtItem& item : debtor.unpaidItems) {
        // A monthly item is labelled by its month key, or by nothing if it has none. Other items
        // use their own note, and a missing or empty note gives way to specialNote.
        const QString label = item.type == u"monthly" ? item.monthKey.value_or(QString())
                                                      : (item.note && !item.note->isEmpty() ? *item.note : specialNote);
        details += label + u": "_s + groupedAmount(item.amountFull) + u' ' + currency + u'\n';
    }
    const QString name = debtor.displayName.isEmpty() ? debtor.username : debtor.displayName;
    // The inner trim drops the line break after the last item, so the template's own text follows
    // the details directly. The outer one removes blank edges that the template or an empty value
    // leaves.
    return fillReceiptTemplate(canonicalTemplate, name, debtor.username, int(debtor.monthlyDebtCount),
        details.trimmed(), groupedAmount(debtor.totalDebtFull), currency)
        .trimmed();
}

QString buildReminderMessage(const Debtor& debtor, const QString& templateText, const QString& language)
{
    // Placeholders may arrive in the form of the user's language; reminderMessageFor() expects
    // them canonical, so they are converted first.
    return reminderMessageFor(debtor, canonicalPlaceholders(templateText), appText(language, "currency_symbol"),
        appText(language, "default_special_debt_note"));
}

QString estimateSendingTime(qint64 messages, const QString& language)
{
    if (messages < 1)
        return {};
    // Up to 60 messages take half a minute each, rounded up: 5 give (5 + 1) / 2 = 3 minutes and 60
    // give 30. Above that the hourly limit of 60 sets the pace, a minute each, so 90 messages take
    // 90 minutes.
    const qint64 minutes = messages <= 60 ? (messages + 1) / 2 : messages;
    if (minutes < 60)
        return pickText(language, u"حوالي "_s + QString::number(minutes) + u" دقيقة"_s,
            u"about "_s + QString::number(minutes) + u" min"_s);
    // Whole hours are written without a decimal: 120 minutes give "2", while 90 give "1.5".
    const QString hours
        = minutes % 60 == 0 ? QString::number(minutes / 60) : QString::number(double(minutes) / 60.0, 'f', 1);
    return pickText(language, u"حوالي "_s + hours + u" ساعة"_s, u"about "_s + hours + u" h"_s);
}

} // namespace orvex
