#pragma once

#include "app/base/json.h"
#include "app/routers/ppp_user.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace orvex {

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
