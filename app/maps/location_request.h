#pragma once

#include "app/maps/subscriber_location.h"

#include <QString>

#include <optional>

namespace orvex {

// What a subscriber's location page is opened about (the argument of routes::subscriberLocation):
// the router and the key his place is saved under, the name and phone shown, his debt when the
// opener knows it, and his place when known already (else the page loads it).
struct SubscriberLocationRequest
{
    QString routerId;
    QString username;
    QString title;
    QString phone;
    std::optional<qint64> debt;
    std::optional<SubscriberLocation> known;
};

} // namespace orvex
