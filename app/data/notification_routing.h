#pragma once

#include "app/base/enums.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace orvex {

// Where a tapped notification's payload leads.
enum class PayloadAction {
    drop,
    whatsAppLink,
    earthlinkRecentlyExpired,
    sas4RecentlyExpired,
    earthlinkDevicesTab,
    sas4DevicesTab,
    networkProblems,
    ownRecentlyExpired,
    devicesPage,
    pendingCollections,
    supportCentre,
};

struct PayloadRoute
{
    PayloadAction action = PayloadAction::drop;
    // The router whose network problems open.
    QString routerId;
    // The support centre's staff view.
    bool staffView = false;
    bool operator==(const PayloadRoute&) const = default;
};

// What the routing of a payload reads of the running program.
struct PayloadRoutingState
{
    bool signedIn = false;
    std::optional<ManagementSystem> system;
    bool earthlinkSignedIn = false;
    // The SAS4 session holds both its panel address and its token.
    bool sas4Connected = false;
    QStringList routerIds;
    QString currentRouterId;
    bool collectorsEnabled = false;
    QString role;
};

// The first rule that matches the payload, in the program's order; a payload that leads nowhere
// now (signed out, another system, no router, no right) is dropped.
PayloadRoute routeNotificationPayload(const QString& payload, const PayloadRoutingState& state);

} // namespace orvex
