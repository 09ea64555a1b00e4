#pragma once

#include "app/base/json.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <optional>

namespace orvex {

// One PPP secret as the backend reads it from the router for the edit form. The password is the
// subscriber's secret: shown obscured, never logged or cached.
struct PppUserRecord
{
    QString id;
    QString username;
    QString password;
    QString profile;
    bool disabled = false;
    QString subscriberName;
    QString phoneNumber;
    QString userNote;
    QString expirationDate;
    bool isOnline = false;

    // Never fails: texts from any value, flags from true, "true", 1 or "1".
    static PppUserRecord fromJson(const JsonObject& json);
    bool operator==(const PppUserRecord&) const = default;
};

// user.php's data: the record and the router's profile names in the backend's order.
struct PppUserDetails
{
    PppUserRecord user;
    QStringList profiles;

    static PppUserDetails fromJson(const JsonObject& json);
    bool operator==(const PppUserDetails&) const = default;
};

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

// "yyyy-MM-dd HH:mm:ss", else "yyyy-MM-dd HH:mm", as local time; none otherwise.
std::optional<QDateTime> parsePppExpiry(const QString& text);
// The expiry a subscriber form starts with: none for an empty text or one starting with "up-".
std::optional<QDateTime> formExpiryOf(const QString& expiration);

} // namespace orvex
