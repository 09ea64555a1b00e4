/*
 * Fills the subscriber from JSON by position, so the keys must follow the field order.
 */
#include "app/debts/debt_subscriber.h"

#include "app/base/json_read.h"

namespace orvex {

DebtSubscriber DebtSubscriber::fromJson(const JsonObject& j)
{
    return {textOf(member(j, "ppp_username")), textOf(member(j, "subscriber_name")), textOf(member(j, "phone_number"))};
}

} // namespace orvex
