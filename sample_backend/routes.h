#pragma once

#include "sample_backend/reply.h"
#include "sample_backend/sample_request.h"
#include "sample_backend/world.h"

#include <QHash>

#include <functional>

namespace orvex::sample {

// Who may call a route.
enum class Access {
    open, // anyone, no token
    signedIn, // any valid token
    manager, // a manager or the staff; collectors get 403
    staff, // the maker's staff only
};

// One call as a handler sees it. `user` is the caller (none on open routes); `ownerId` the manager
// whose routers and debts he works on (his own id, or his manager's for a collector).
struct Call
{
    const SampleRequest& request;
    World& world;
    User* user = nullptr;
    qint64 ownerId = 0;

    QString text(QStringView name) const { return request.text(name); }
    // The caller's router named by the field "router_id"; none when it is not his.
    Router* router() const;
    // The answer for a router that is missing or not the caller's, or for a collector without
    // the permission; none when the call may go on.
    std::optional<Reply> refuseRouter() const;
    std::optional<Reply> refuseUnless(const QString& permission) const;
};

using Handler = std::function<Reply(const Call&)>;

// What a POST's body must hold: form fields (the rule for every endpoint), a JSON object (the
// endpoints that name one), or either (the panels' pass-through). A body of the other kind is
// refused with 415, so that a test sees which encoding the program sends.
enum class Body {
    form,
    json,
    any,
};

// The answer to a body that is not of the kind the route reads; none when it is (or is empty).
std::optional<Reply> refuseBody(Body expected, const SampleRequest& request);

// The table of endpoints: each area adds its routes with their method, path and access.
class Routes
{
public:
    struct Route
    {
        Access access = Access::signedIn;
        Handler handler;
        Body body = Body::form;
    };

    void get(const QString& path, Access access, Handler handler) { add("GET", path, access, std::move(handler)); }
    void post(const QString& path, Access access, Handler handler, Body body = Body::form)
    {
        add("POST", path, access, std::move(handler), body);
    }
    void postJson(const QString& path, Access access, Handler handler)
    {
        post(path, access, std::move(handler), Body::json);
    }
    // GET and POST alike (endpoints that the program reads by either method).
    void getOrPost(const QString& path, Access access, const Handler& handler, Body body = Body::form);

    // The route of a method and path; none when there is none. `pathKnown` tells a wrong method
    // (405) from an unknown path (404).
    const Route* find(const QByteArray& method, const QString& path, bool* pathKnown) const;
    QStringList paths() const;

private:
    void add(const QByteArray& method, const QString& path, Access access, Handler handler, Body body = Body::form);

    QHash<QString, QHash<QByteArray, Route>> m_routes;
};

// A collector as the collectors lists send him, with his pending collections (collectors_area.cpp).
json::object collectorJson(World& world, const User& u);

// Every manager as the staff's list sends him, with the staff's changes (admin_area.cpp).
json::array staffManagers(World& world);

// Every area's routes; each area adds its own (one source file per area).
void addAuthRoutes(Routes& routes);
void addSystemsRoutes(Routes& routes);
void addRouterRoutes(Routes& routes);
void addSubscriberRoutes(Routes& routes);
void addDebtRoutes(Routes& routes);
void addCollectorRoutes(Routes& routes);
void addAdminRoutes(Routes& routes);
void addAnnouncementRoutes(Routes& routes);
void addDeviceRoutes(Routes& routes);
void addDeviceEditRoutes(Routes& routes);
void addWhatsAppRoutes(Routes& routes);
void addLocationRoutes(Routes& routes);
void addPanelRoutes(Routes& routes);
void addBackupEmailRoutes(Routes& routes);
void addInventoryRoutes(Routes& routes);
void addDebtsLogRoutes(Routes& routes);
void addNanoRoutes(Routes& routes);
void addSectorRoutes(Routes& routes);
void addTrafficRoutes(Routes& routes);
void addSupportRoutes(Routes& routes);
void addAgentRoutes(Routes& routes);
void addEarthlinkPlanPriceRoutes(Routes& routes);
void addEarthlinkDebtsRoutes(Routes& routes);
void addEarthlinkVpnRoutes(Routes& routes);
void addSas4DebtsRoutes(Routes& routes);
void addSas4RestoreRoutes(Routes& routes);
void addSas4ScreensRoutes(Routes& routes);
void addSas4VpnRoutes(Routes& routes);

inline void addAllRoutes(Routes& routes)
{
    addAuthRoutes(routes);
    addSystemsRoutes(routes);
    addRouterRoutes(routes);
    addSubscriberRoutes(routes);
    addDebtRoutes(routes);
    addCollectorRoutes(routes);
    addAdminRoutes(routes);
    addAnnouncementRoutes(routes);
    addDeviceRoutes(routes);
    addDeviceEditRoutes(routes);
    addWhatsAppRoutes(routes);
    addLocationRoutes(routes);
    addPanelRoutes(routes);
    addBackupEmailRoutes(routes);
    addInventoryRoutes(routes);
    addDebtsLogRoutes(routes);
    addNanoRoutes(routes);
    addSectorRoutes(routes);
    addTrafficRoutes(routes);
    addSupportRoutes(routes);
    addAgentRoutes(routes);
    addEarthlinkPlanPriceRoutes(routes);
    addEarthlinkDebtsRoutes(routes);
    addEarthlinkVpnRoutes(routes);
    addSas4DebtsRoutes(routes);
    addSas4RestoreRoutes(routes);
    // After the panels' stubs, whose paths it takes over.
    addSas4ScreensRoutes(routes);
    addSas4VpnRoutes(routes);
}

} // namespace orvex::sample
