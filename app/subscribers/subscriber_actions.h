#pragma once

#include "app/net/api_result.h"
#include "app/subscribers/ppp_user.h"
#include "app/subscribers/subscriber.h"

#include <QList>
#include <QString>
#include <QUrl>

#include <optional>

namespace orvex {

// What the subscriber page offers. The order within a group is the order on screen.
enum class SubscriberAction {
    enable,
    renewMonth,
    extendDay,
    changeProfile,
    editData,
    location,
    routerPage,
    call,
    whatsapp,
    disconnect,
    disable,
    remove,
};

// The page's permission keys as the signed-in user holds them.
struct SubscriberPermissions
{
    bool activate = true; // "activate"
    bool toggle = true; // "toggle_subscriber"
    bool edit = true; // "edit_subscriber"
    bool remove = true; // "delete_subscriber"
    bool operator==(const SubscriberPermissions&) const = default;
};

// The state flags the page derives from the list's record.
struct SubscriberStateFlags
{
    bool disabled = false;
    bool expired = false;
    bool offline = false;
    bool hasPhone = false;

    static SubscriberStateFlags of(const Subscriber& s);
};

// The groups of actions offered for a state and permissions; empty groups are left out.
QList<QList<SubscriberAction>> subscriberActionGroups(
    const SubscriberStateFlags& state, const SubscriberPermissions& can);

// The text key of an action's label.
QString subscriberActionKey(SubscriberAction action);

// What the page closes with; the list reloads when done, opens the payment confirmation with a
// draft and shows the message.
struct SubscriberActionResult
{
    bool done = false;
    std::optional<DebtDraft> payment;
    QString message;
    bool isError = false;
    bool operator==(const SubscriberActionResult&) const = default;
};

// The result of a finished action or activation: the success text with the reply's payment
// proposal, or the failure's message ("action_failed" when the backend sent none).
SubscriberActionResult subscriberActionOutcome(
    const ApiResult<JsonObject>& reply, const QString& successText, const QString& language);

// A text key with each "%s" replaced by `value`.
QString fillText(const QString& language, const char* key, const QString& value);

// Links built from outside text; an invalid URL when there is nothing to open.
QUrl telLink(const QString& phone);
// "http://" and the session address as the host (a port allowed); invalid for anything else.
QUrl routerPageLink(const QString& address);

} // namespace orvex
