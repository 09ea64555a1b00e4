#pragma once

#include "app/base/json.h"

#include <QList>
#include <QString>

namespace orvex {

// One partial payment of a debtor's log.
struct PartialPaymentEntry
{
    QString id;
    double amountK = 0; // only from a JSON number
    qint64 amountFull = 0; // only from a JSON number; a real is truncated
    QString date;

    static PartialPaymentEntry fromJson(const JsonObject& json);
    bool operator==(const PartialPaymentEntry&) const = default;
};

// The reply of debts/partial_log.php, in the reply's order.
struct PartialPaymentLog
{
    QList<PartialPaymentEntry> entries;

    static PartialPaymentLog fromJson(const JsonObject& json);
    bool operator==(const PartialPaymentLog&) const = default;
};

// The date of a partial payment in local time, "yyyy-MM-dd  •  h:mm AM" ("ص"/"م" in Arabic); "—"
// for an empty text, the text as it stands when it does not parse.
QString formatPartialDate(const QString& text, const QString& language);

// The header's total in whole dinars: the entries' amount_k when there are any, else the debtor's
// partial_paid_k.
qint64 partialPaymentsTotal(const PartialPaymentLog* log, double partialPaidK);

} // namespace orvex
