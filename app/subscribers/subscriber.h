#pragma once

#include "app/base/json.h"

#include <QList>
#include <QString>

namespace orvex {

// One PPPoE subscriber of an own router: its PPP secret plus the backend's view of its session.
struct Subscriber
{
    QString id;
    QString username;
    QString subscriberName;
    QString phone;
    QString profile;
    bool disabled = false;
    QString comment;
    QString expirationDate;
    QString baseProfileTag;
    QString baseProfileName;
    bool isManuallyDisabled = false;
    bool isTrulyExpired = false;
    QString service;
    QString callerId;
    QString status;
    bool isOnline = false;
    bool isExpired = false;
    QString activeAddress;
    QString activeUptime;
    QString lastLoggedOut;
    QString userNote;

    // Never fails: texts from any value, flags from true, "true", 1 or "1".
    static Subscriber fromJson(const JsonObject& json);
    JsonObject toJson() const;

    bool operator==(const Subscriber&) const = default;
};

// One named view of a router's subscribers as the backend answers it ("users", "online", ...).
struct SubscriberView
{
    QString view;
    qint64 total = 0;
    QList<Subscriber> users;

    // Never fails: non-object users are skipped; total from a whole number or numeric text.
    static SubscriberView fromJson(const JsonObject& json);
    JsonObject toJson() const;

    bool operator==(const SubscriberView&) const = default;
};

} // namespace orvex
