#pragma once

#include "app/base/json.h"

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

// The debt entry the backend proposes after an activation or renewal; the subscriber page hands
// it back to the list, which opens the payment confirmation with it.
struct DebtDraft
{
    QString name;
    QString username;
    QString expiration;
    QString routerId;
    QString monthKey;
    QString price;
    bool discounted = false;

    bool operator==(const DebtDraft&) const = default;
};

// A draft from a reply's "payment_modal_data"; none unless username, month_key and router_id are
// all given.
std::optional<DebtDraft> parsePaymentModalData(const JsonValue* value);

// The plans offered in a profile choice: the known plans in their fixed order, then "ADMIN" and
// "default"; other router profiles are left out.
QStringList orderProfileChoices(const QStringList& names);

// The plan preselected on the add form: the first of Plus, Standard, Economy, Light, Basic that
// the router has, else its first profile; none for an empty list.
std::optional<QString> preselectedProfile(const QStringList& names);

// The profiles whose subscribers never expire.
bool isFreeProfile(const QString& profile);
// The router profile of subscribers the backend has taken out of service.
bool isExpiredProfileName(const QString& profile);

} // namespace orvex
