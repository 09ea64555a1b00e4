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

} // namespace orvex
