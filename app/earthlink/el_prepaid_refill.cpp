/*
 * Checks a prepaid card with EarthLink and then spends it on a subscriber's refill. The free
 * functions each send one request built on prepaidCardFields; PrepaidRefill calls them in order
 * and keeps what the sheet shows. setCard or paste stores the number, check() must succeed to set
 * m_checked, and refill() does nothing without it. m_busy keeps check() and refill() from
 * overlapping, and each change of the number clears m_checked.
 */
#include "app/earthlink/el_prepaid_refill.h"

#include "app/base/panel_json.h"

#include <QPointer>

using namespace Qt::StringLiterals;

namespace orvex {

QString cleanCardNumber(const QString& typed)
{
    QString out;
    out.reserve(typed.size());
    for (QChar ch : typed)
        if (!ch.isSpace())
            out.append(ch);
    return out;
}

JsonObject prepaidCardFields(const QString& number)
{
    JsonObject out;
    for (const char* key : {"CardSerial", "SerialNumber", "Serial", "PinCode", "CardNumber", "CardPin"})
        out[key] = jsonString(number);
    return out;
}

QCoro::Task<> validateCard(std::shared_ptr<EarthlinkClient> client, QString number)
{
    // The answer's content is not read: returning without an exception is what counts as
    // acceptance.
    auto asking = client->postJson(u"prepaycard/validate"_s, prepaidCardFields(number));
    co_await asking;
}

QCoro::Task<std::optional<JsonObject>> fetchCardInfo(std::shared_ptr<EarthlinkClient> client, QString number)
{
    auto asking = client->postJson(u"prepaycard/cardinfo"_s, prepaidCardFields(number));
    const JsonValue answer = co_await asking;
    if (!answer.is_object())
        co_return std::nullopt;
    co_return answer.get_object();
}

QCoro::Task<> refillWithPrepaidCard(std::shared_ptr<EarthlinkClient> client, QString username, QString number)
{
    JsonObject body{{"UserID", jsonString(username)}};
    // The six card keys are added beside UserID, so the refill names the card just as the
    // validation did.
    for (const auto& field : prepaidCardFields(number))
        body[field.key()] = field.value();
    auto asking = client->postJson(u"user/newrefillprepay"_s, std::move(body));
    co_await asking;
}

PrepaidRefill::PrepaidRefill(
    ElSubscriber subscriber, std::function<std::shared_ptr<EarthlinkClient>()> client, QString lang, QObject* parent)
    : QObject(parent), m_subscriber(std::move(subscriber)), m_client(std::move(client)), m_lang(std::move(lang))
{ }

QString PrepaidRefill::text(const QString& arabic, const QString& english) const
{
    return m_lang == u"ar"_s ? arabic : english;
}

void PrepaidRefill::setCard(const QString& text)
{
    if (text == m_card)
        return;
    m_card = text;
    // Taken before the fields are cleared, so ordinary typing, with no check or message on show,
    // emits nothing. The raw texts are compared: going from "123456" to "123 456" also undoes a
    // check, though the cleaned number is the same.
    const bool wasShown = m_checked || !m_result.isEmpty() || !m_error.isEmpty();
    m_checked = false;
    m_result.clear();
    m_error.clear();
    if (wasShown)
        emit changed();
}

bool PrepaidRefill::paste(const QString& clipboardText)
{
    const QString pasted = clipboardText.trimmed();
    if (pasted.isEmpty() || m_busy)
        return false;
    // The text is stored before cardReplaced goes out, so a slot that hands the same text back to
    // setCard meets its early return.
    setCard(pasted);
    emit cardReplaced(pasted);
    emit changed();
    return true;
}

QCoro::Task<> PrepaidRefill::check()
{
    if (m_busy)
        co_return;
    const QString number = cleanCardNumber(m_card);
    // Counted after the white space is gone: "12 34 5" has five characters and is refused here
    // without a request.
    if (number.size() < 6) {
        m_error = text(u"اكتب رقم الكارت."_s, u"Type the card number."_s);
        emit changed();
        co_return;
    }
    QPointer<PrepaidRefill> guard(this);
    m_busy = true;
    m_error.clear();
    m_result.clear();
    m_checked = false;
    emit changed();
    const std::shared_ptr<EarthlinkClient> client = m_client();
    try {
        auto validating = validateCard(client, number);
        co_await validating;
        std::optional<JsonObject> info;
        // A separate try, so that a failed information request does not reach the outer catch,
        // which would report the validated card as refused.
        try {
            auto reading = fetchCardInfo(client, number);
            info = co_await reading;
        } catch (const EarthlinkError&) {
            // No information: the card can still be used.
        }
        // One test covers both awaits, because between them only the locals client and number are
        // used. From here on members are read and written.
        if (!guard)
            co_return;
        const QString plan
            = info ? readJsonString(*info, {"accountName", "AccountName", "packageName", "planName"}) : QString();
        const QString status = info ? readJsonString(*info, {"status", "cardStatus", "statusName"}) : QString();
        // A number typed meanwhile was not the one checked.
        if (cleanCardNumber(m_card) == number) {
            QStringList lines{text(u"الكارت صالح للاستخدام"_s, u"The card can be used"_s)};
            if (!plan.isEmpty())
                lines.append(text(u"الباقة"_s, u"Plan"_s) + u": "_s + plan);
            if (!status.isEmpty())
                lines.append(text(u"الحالة"_s, u"Status"_s) + u": "_s + status);
            m_checked = true;
            m_result = lines.join(u'\n');
        }
    } catch (const EarthlinkError& e) {
        if (!guard)
            co_return;
        m_lastFailure = e;
        m_error = e.message;
    }
    m_busy = false;
    emit changed();
}

QCoro::Task<PrepaidRefill::Outcome> PrepaidRefill::refill()
{
    // Refused without a signal or a message; the caller sees only Outcome::failed.
    if (m_busy || !m_checked)
        co_return Outcome::failed;
    QPointer<PrepaidRefill> guard(this);
    m_busy = true;
    m_error.clear();
    m_lastFailure.reset();
    emit changed();
    try {
        // The number is cleaned and copied into the request before the wait, so later typing
        // cannot change which card is spent.
        auto refilling = refillWithPrepaidCard(m_client(), m_subscriber.userId, cleanCardNumber(m_card));
        co_await refilling;
        // The refill went through even if the sheet is gone, so the outcome is still done; only
        // the members are left alone.
        if (guard) {
            m_busy = false;
            emit changed();
        }
        co_return Outcome::done;
    } catch (const EarthlinkError& e) {
        if (!guard)
            co_return e.outcomeUnknown ? Outcome::unknown : Outcome::failed;
        m_lastFailure = e;
        // m_busy stays set here, so check(), paste() and refill() on this object all turn back at
        // once and the card cannot be sent a second time while the first result is unknown.
        // m_error stays empty and changed() is not emitted; the caller learns of it from the
        // outcome and lastFailure().
        if (e.outcomeUnknown)
            co_return Outcome::unknown;
        m_busy = false;
        m_error = e.message;
        emit changed();
        co_return Outcome::failed;
    }
}

} // namespace orvex
