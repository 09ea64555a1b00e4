#include "app/debts/partial_payment.h"

#include "app/base/json_read.h"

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

} // namespace orvex
