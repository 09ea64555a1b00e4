/*
 * Checks which page a tapped notification's payload string opens, given who is signed in, which
 * management system is active and which routers he has. Qt Test calls routes() once for each row
 * that routes_data() adds, and routes() passes the payload and state to routeNotificationPayload
 * and compares the three fields of the result. The states all start from own(); in() and with()
 * change a copy of it, so a row names only what differs from a signed-in admin with two routers.
 */
#include "app/data/notification_routing.h"

#include <QTest>

using namespace orvex;
using namespace Qt::StringLiterals;

// Test data columns carry their values as QVariant, so both structs are declared as metatypes; the
// macro has to stand outside any namespace.
Q_DECLARE_METATYPE(orvex::PayloadRoutingState)
Q_DECLARE_METATYPE(orvex::PayloadRoute)

namespace {

// A manager of the own system with two routers, r1 current.
PayloadRoutingState own()
{
    PayloadRoutingState s;
    s.signedIn = true;
    s.system = ManagementSystem::orvex;
    s.routerIds = {u"r1"_s, u"r2"_s};
    s.currentRouterId = u"r1"_s;
    s.collectorsEnabled = true;
    s.role = u"admin"_s;
    return s;
}

// The session flag is set only for the panel that is named, so in(M::orvex) leaves both panel
// flags false whatever signedInThere says. Without routers the current id is cleared too, which
// keeps it from naming a router outside the list.
PayloadRoutingState in(ManagementSystem system, bool signedInThere = true, bool routers = true)
{
    PayloadRoutingState s = own();
    s.system = system;
    s.earthlinkSignedIn = system == ManagementSystem::earthlink && signedInThere;
    s.sas4Connected = system == ManagementSystem::sas4 && signedInThere;
    if (!routers) {
        s.routerIds.clear();
        s.currentRouterId.clear();
    }
    return s;
}

template <typename F> PayloadRoutingState with(F change)
{
    PayloadRoutingState s = own();
    change(s);
    return s;
}

PayloadRoute to(PayloadAction action, QString router = {}, bool staff = false)
{
    return {action, std::move(router), staff};
}

} // namespace

// Where each payload leads, rule by rule and in the states that decide it.
class TestNotificationRouting : public QObject
{
    Q_OBJECT

private slots:
    void routes_data()
    {
        QTest::addColumn<QString>("payload");
        QTest::addColumn<PayloadRoutingState>("state");
        QTest::addColumn<PayloadRoute>("route");
        using A = PayloadAction;
        using M = ManagementSystem;
        // A default route is what a refused or unknown payload must give, and it is compared in
        // all three fields like the other rows.
        const PayloadRoute drop;
        QTest::newRow("signed out") << u"subscriber_expiry:ali"_s << with([](auto& s) { s.signedIn = false; }) << drop;
        QTest::newRow("wa:link") << u"wa:link"_s << in(M::sas4, false, false) << to(A::whatsAppLink);
        QTest::newRow("wa:link is exact") << u"wa:link2"_s << own() << drop;
        QTest::newRow("el_expiry in EarthLink")
            << u"el_expiry:9"_s << in(M::earthlink) << to(A::earthlinkRecentlyExpired);
        QTest::newRow("el_expiry without its session") << u"el_expiry:9"_s << in(M::earthlink, false) << drop;
        QTest::newRow("el_expiry in SAS4") << u"el_expiry:9"_s << in(M::sas4) << drop;
        QTest::newRow("s4_expiry in SAS4") << u"s4_expiry:x"_s << in(M::sas4) << to(A::sas4RecentlyExpired);
        QTest::newRow("s4_expiry unconnected") << u"s4_expiry:x"_s << in(M::sas4, false) << drop;
        QTest::newRow("s4_expiry in the own system") << u"s4_expiry:x"_s << own() << drop;
        // Unlike el_expiry, a device payload needs neither the panel's session nor a router here.
        QTest::newRow("device in EarthLink, no routers")
            << u"device:5"_s << in(M::earthlink, false, false) << to(A::earthlinkDevicesTab);
        QTest::newRow("device in SAS4") << u"device:5"_s << in(M::sas4, false, false) << to(A::sas4DevicesTab);
        QTest::newRow("device, own, no routers") << u"device:5"_s << in(M::orvex, false, false) << drop;
        QTest::newRow("device, own") << u"device:5"_s << own() << to(A::devicesPage);
        // The list still holds r1 and r2; the missing current router alone is enough to drop the
        // payload.
        QTest::newRow("device, no current router")
            << u"device:5"_s << with([](auto& s) { s.currentRouterId.clear(); }) << drop;
        QTest::newRow("netalerts, one of his") << u"netalerts:r2"_s << own() << to(A::networkProblems, u"r2"_s);
        // r9 is not in routerIds, so the route falls back to the current router r1, while r2 above
        // is kept as asked.
        QTest::newRow("netalerts, not his") << u"netalerts:r9"_s << own() << to(A::networkProblems, u"r1"_s);
        QTest::newRow("netalerts, no system chosen")
            << u"netalerts:r2"_s << with([](auto& s) { s.system.reset(); }) << drop;
        QTest::newRow("subscriber_expiry") << u"subscriber_expiry:ali"_s << own() << to(A::ownRecentlyExpired);
        QTest::newRow("subscriber_expiry, no routers")
            << u"subscriber_expiry:ali"_s << in(M::orvex, false, false) << drop;
        QTest::newRow("collections") << u"collections:pending"_s << own() << to(A::pendingCollections);
        QTest::newRow("collections, disabled")
            << u"collections:pending"_s << with([](auto& s) { s.collectorsEnabled = false; }) << drop;
        QTest::newRow("support") << u"support:42"_s << own() << to(A::supportCentre);
        QTest::newRow("support:super, a manager") << u"support:super"_s << own() << drop;
        QTest::newRow("support:super, staff")
            << u"support:super"_s << with([](auto& s) { s.role = u"super_admin"_s; }) << to(A::supportCentre, {}, true);
        QTest::newRow("unknown") << u"ticket:7"_s << own() << drop;
    }
    // The names and types fetched here must match the columns added in routes_data().
    void routes()
    {
        QFETCH(QString, payload);
        QFETCH(PayloadRoutingState, state);
        QFETCH(PayloadRoute, route);
        const PayloadRoute got = routeNotificationPayload(payload, state);
        QCOMPARE(int(got.action), int(route.action));
        QCOMPARE(got.routerId, route.routerId);
        QCOMPARE(got.staffView, route.staffView);
    }
};

QTEST_GUILESS_MAIN(TestNotificationRouting)
#include "tst_notification_routing.moc"
