#pragma once

#include "app/base/json.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <optional>

namespace orvex {

// A subscriber's PPP secret as reseller/user.php returns it.
struct PppUserRecord
{
    QString id;
    QString username;
    QString password;
    QString profile;
    bool disabled = false;
    QString subscriberName;
    QString phone;
    QString note;
    QString expirationDate;
    bool online = false;

    static PppUserRecord fromJson(const JsonObject& json);
};

struct PppUserDetails
{
    PppUserRecord user;
    QStringList profiles;

    static PppUserDetails fromJson(const JsonObject& json);
};

// The subscriber's live PPP session (reseller/user_status.php).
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

    static PppSessionStatus fromJson(const JsonObject& json);
};

// "yyyy-MM-dd HH:mm:ss", else "yyyy-MM-dd HH:mm", as local time; none otherwise.
std::optional<QDateTime> parsePppExpiry(const QString& text);
// The expiry a subscriber form starts with: none for an empty text or one starting with "up-".
std::optional<QDateTime> formExpiryOf(const QString& expiration);

} // namespace orvex
