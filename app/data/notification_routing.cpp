/*
 * Turns a payload into a destination by testing its text against rules in a fixed order; the state
 * passed in is the only other input. The link and the two panel systems are settled before the
 * router check, so they work without a router. The rules below that check need both a router list
 * and a current router.
 */
#include "app/data/notification_routing.h"

using namespace Qt::StringLiterals;

namespace orvex {

namespace {

PayloadRoute go(PayloadAction action, QString routerId = {}, bool staffView = false)
{
    return {action, std::move(routerId), staffView};
}

} // namespace

PayloadRoute routeNotificationPayload(const QString& payload, const PayloadRoutingState& state)
{
    if (!state.signedIn)
        return {};
    const bool earthlink = state.system == ManagementSystem::earthlink;
    const bool sas4 = state.system == ManagementSystem::sas4;
    if (payload == u"wa:link")
        return go(PayloadAction::whatsAppLink);
    if (payload.startsWith(u"el_expiry:"))
        return earthlink && state.earthlinkSignedIn ? go(PayloadAction::earthlinkRecentlyExpired) : PayloadRoute{};
    if (payload.startsWith(u"s4_expiry:"))
        return sas4 && state.sas4Connected ? go(PayloadAction::sas4RecentlyExpired) : PayloadRoute{};
    // Tested once here and used twice: the panel systems answer before the router check, any other
    // system only after it.
    const bool device = payload.startsWith(u"device:");
    if (device && earthlink)
        return go(PayloadAction::earthlinkDevicesTab);
    if (device && sas4)
        return go(PayloadAction::sas4DevicesTab);
    if (state.routerIds.isEmpty() || state.currentRouterId.isEmpty())
        return {};
    if (payload.startsWith(u"netalerts:")) {
        if (state.system != ManagementSystem::orvex)
            return {};
        // 10 is the length of "netalerts:", so "netalerts:r7" gives "r7"; an id that is not in the
        // list falls back to the current router.
        const QString routerId = payload.mid(10);
        return {PayloadAction::networkProblems, state.routerIds.contains(routerId) ? routerId : state.currentRouterId};
    }
    if (payload.startsWith(u"subscriber_expiry:"))
        return go(PayloadAction::ownRecentlyExpired);
    if (device)
        return go(PayloadAction::devicesPage);
    if (payload == u"collections:pending")
        return state.collectorsEnabled ? go(PayloadAction::pendingCollections) : PayloadRoute{};
    if (payload.startsWith(u"support:")) {
        // Only the exact text "support:super" asks for the staff view; other "support:" payloads
        // open the centre without it, whatever the role.
        const bool staff = payload == u"support:super";
        if (staff && state.role != u"super_admin")
            return {};
        return go(PayloadAction::supportCentre, {}, staff);
    }
    return {};
}

} // namespace orvex
