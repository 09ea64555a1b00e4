/*
 * Reads the dashboard reply into typed parts and writes them back under the same keys, so the
 * result can be read again by the same code. ResellerDashboard::fromJson hands each nested object
 * or list to the part that knows its fields, and toJson mirrors that. A key changed on one side
 * only would lose its field on the way back.
 */
#include "app/subscribers/reseller_dashboard.h"

#include "app/base/json_read.h"

namespace orvex {

DashboardRouter DashboardRouter::fromJson(const JsonObject& j)
{
    // The values fill the struct by position, so their order must follow the member declarations.
    // As the members are all strings, a swap would still compile and put texts in the wrong
    // fields.
    return {textOf(member(j, "id")), textOf(member(j, "name")), textOf(member(j, "ip_address")),
        textOf(member(j, "monitor_interface"))};
}

JsonObject DashboardRouter::toJson() const
{
    JsonObject o;
    setText(o, "id", id);
    setText(o, "name", name);
    setText(o, "ip_address", ipAddress);
    setText(o, "monitor_interface", monitorInterface);
    return o;
}

RouterHealth RouterHealth::fromJson(const JsonObject& j)
{
    // Filled by position as well: the third value is the router's own date and time, the fourth
    // its board name.
    return {textOf(member(j, "uptime")), textOf(member(j, "cpu_load")), textOf(member(j, "mikrotik_datetime")),
        textOf(member(j, "board_name")), textOf(member(j, "version"))};
}

JsonObject RouterHealth::toJson() const
{
    JsonObject o;
    setText(o, "uptime", uptime);
    setText(o, "cpu_load", cpuLoad);
    setText(o, "mikrotik_datetime", mikrotikDatetime);
    setText(o, "board_name", boardName);
    setText(o, "version", version);
    return o;
}

SubscriberStats SubscriberStats::fromJson(const JsonObject& j)
{
    SubscriberStats s;
    // Each count is read on its own and none is worked out from the others, so the total need not
    // equal online plus offline.
    s.total = intFromWholeOrText(member(j, "total"));
    s.allExceptExpired = intFromWholeOrText(member(j, "all_except_expired"));
    s.totalActive = intFromWholeOrText(member(j, "total_active"));
    s.online = intFromWholeOrText(member(j, "online"));
    s.offline = intFromWholeOrText(member(j, "offline"));
    s.expired = intFromWholeOrText(member(j, "expired"));
    // The ratio is kept as read; HeroRingMotion::targetFor does the clamping to 0..1 and handles
    // NaN.
    s.onlineRatio = realFromNumberOrText(member(j, "online_ratio"));
    return s;
}

JsonObject SubscriberStats::toJson() const
{
    JsonObject o;
    o["total"] = total;
    o["all_except_expired"] = allExceptExpired;
    o["total_active"] = totalActive;
    o["online"] = online;
    o["offline"] = offline;
    o["expired"] = expired;
    o["online_ratio"] = onlineRatio;
    return o;
}

RouterInterface RouterInterface::fromJson(const JsonObject& j)
{
    // The two flags sit side by side and share a type, so swapping them would go unnoticed by the
    // compiler. Both accept a textual true as well as the boolean.
    return {textOf(member(j, "name")), textOf(member(j, "type")), isTrueOrTextTrue(member(j, "running")),
        isTrueOrTextTrue(member(j, "disabled"))};
}

JsonObject RouterInterface::toJson() const
{
    JsonObject o;
    setText(o, "name", name);
    setText(o, "type", type);
    o["running"] = running;
    o["disabled"] = disabled;
    return o;
}

ExpiringSubscriber ExpiringSubscriber::fromJson(const JsonObject& j)
{
    return {textOf(member(j, "id")), textOf(member(j, "username")), textOf(member(j, "display_name")),
        textOf(member(j, "profile")), textOf(member(j, "expiration_date"))};
}

JsonObject ExpiringSubscriber::toJson() const
{
    JsonObject o;
    setText(o, "id", id);
    setText(o, "username", username);
    setText(o, "display_name", displayName);
    setText(o, "profile", profile);
    setText(o, "expiration_date", expirationDate);
    return o;
}

namespace {
// Works for any item type with a toJson of its own and keeps the list's order.
template <typename T> JsonArray toJsonArray(const QList<T>& items)
{
    JsonArray a;
    // QList counts in a signed type, hence the cast.
    a.reserve(size_t(items.size()));
    for (const T& t : items)
        a.emplace_back(t.toJson());
    return a;
}
} // namespace

ResellerDashboard ResellerDashboard::fromJson(const JsonObject& j)
{
    ResellerDashboard d;
    d.router = DashboardRouter::fromJson(objectOrEmpty(j, "router"));
    d.system = RouterHealth::fromJson(objectOrEmpty(j, "system"));
    d.stats = SubscriberStats::fromJson(objectOrEmpty(j, "stats"));
    d.expiringSoon = readObjectList<ExpiringSubscriber>(arrayIfAny(j, "expiring_soon"), ExpiringSubscriber::fromJson);
    d.recentlyExpired
        = readObjectList<ExpiringSubscriber>(arrayIfAny(j, "recently_expired"), ExpiringSubscriber::fromJson);
    // The order of this list matters to dashboardMainInterface, which takes the first entry when
    // the router names no monitor interface.
    d.interfaces = readObjectList<RouterInterface>(arrayIfAny(j, "interfaces"), RouterInterface::fromJson);
    return d;
}

JsonObject ResellerDashboard::toJson() const
{
    JsonObject o;
    o["router"] = router.toJson();
    o["system"] = system.toJson();
    o["stats"] = stats.toJson();
    o["expiring_soon"] = toJsonArray(expiringSoon);
    o["recently_expired"] = toJsonArray(recentlyExpired);
    o["interfaces"] = toJsonArray(interfaces);
    return o;
}

} // namespace orvex
