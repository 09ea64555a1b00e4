/*
 * Reads the partial payments log from a JSON reply and prepares its dates and total for display.
 * Malformed parts do not fail the reading: an amount that is not a number becomes 0, a missing
 * entries array an empty list, and array items that are not objects are skipped.
 */
#include "app/debts/partial_payment.h"

#include "app/base/json_read.h"

#include <QDateTime>

#include <cmath>

using namespace Qt::StringLiterals;

namespace orvex {

PartialPaymentEntry PartialPaymentEntry::fromJson(const JsonObject& j)
{
    PartialPaymentEntry e;
    e.id = textOf(member(j, "id"));
    const JsonValue* k = member(j, "amount_k");
    e.amountK = k && k->is_number() ? realNumberOr(k) : 0.0;
    const JsonValue* full = member(j, "amount_full");
    e.amountFull = full && full->is_number() ? truncatedNumberOr(full) : 0;
    e.date = textOf(member(j, "date"));
    return e;
}

PartialPaymentLog PartialPaymentLog::fromJson(const JsonObject& j)
{
    PartialPaymentLog log;
    const JsonValue* entries = member(j, "entries");
    if (!entries || !entries->is_array())
        return log;
    for (const JsonValue& v : entries->get_array())
        if (v.is_object())
            log.entries.append(PartialPaymentEntry::fromJson(v.get_object()));
    return log;
}

QString formatPartialDate(const QString& text, const QString& language)
{
    if (text.isEmpty())
        return u"—"_s;
    QString iso = text.trimmed();
    // Only the first blank is replaced: "2024-03-05 14:07:00" becomes "2024-03-05T14:07:00".
    const qsizetype blank = iso.indexOf(u' ');
    if (blank >= 0)
        iso[blank] = u'T';
    QDateTime at = QDateTime::fromString(iso, Qt::ISODateWithMs);
    if (!at.isValid())
        return text;
    at = at.toLocalTime();
    const int hour = at.time().hour();
    const bool arabic = language.trimmed().toLower().startsWith(u"ar"_s);
    const QString marker = hour < 12 ? (arabic ? u"ص"_s : u"AM"_s) : (arabic ? u"م"_s : u"PM"_s);
    // Hours 0 and 12 both show as 12; 14 shows as 2.
    const int h12 = hour % 12 == 0 ? 12 : hour % 12;
    return at.toString(u"yyyy-MM-dd"_s) + u"  •  "_s + QString::number(h12) + u':'
        + u"%1"_s.arg(at.time().minute(), 2, 10, QChar(u'0')) + u' ' + marker;
}

qint64 partialPaymentsTotal(const PartialPaymentLog* log, double partialPaidK)
{
    double totalK = partialPaidK;
    // A null or empty log falls back on partialPaidK. Entries of 10 and 2.5 give 12.5, so 12500;
    // llround absorbs the small error of summed fractions.
    if (log && !log->entries.isEmpty()) {
        totalK = 0;
        for (const PartialPaymentEntry& e : log->entries)
            totalK += e.amountK;
    }
    return qint64(std::llround(totalK * 1000));
}

} // namespace orvex
