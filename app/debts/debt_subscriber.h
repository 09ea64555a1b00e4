#pragma once

#include "app/base/json.h"

#include <QString>

namespace orvex {

// One subscriber offered when a debt is added (debts/subscribers.php).
struct DebtSubscriber
{
    QString pppUsername;
    QString subscriberName;
    QString phoneNumber;

    static DebtSubscriber fromJson(const JsonObject& json);
    bool operator==(const DebtSubscriber&) const = default;
};

} // namespace orvex
