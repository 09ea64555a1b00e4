#pragma once

#include "app/base/json.h"

#include <QString>

namespace orvex {

// The live PPPoE session of one subscriber as user_status.php reads it from the router.
struct PppSessionStatus
{
    bool online = false;
    QString address;
    QString callerId;
    QString uptime;
    qint64 rxRateBps = 0;
    qint64 txRateBps = 0;
    double sessionRxBytes = 0;
    double sessionTxBytes = 0;
    QString lastLoggedOut;
    QString lastDisconnectReason;

    // "status" at the top, the figures under a nested "data" (empty when it is not an object).
    static PppSessionStatus fromJson(const JsonObject& json);
    bool operator==(const PppSessionStatus&) const = default;
};

} // namespace orvex
