// The manager's MikroTik routers: router/list, details, add, test_connection, update, delete,
// logs and validate_settings.

#include "sample_backend/routes.h"
#include "sample_backend/wire.h"

#include <QRegularExpression>

using namespace Qt::StringLiterals;

namespace orvex::sample {

namespace {

bool isIpAddress(const QString& text)
{
    static const QRegularExpression pattern(u"^(\\d{1,3})\\.(\\d{1,3})\\.(\\d{1,3})\\.(\\d{1,3})$"_s);
    const QRegularExpressionMatch m = pattern.match(text);
    if (!m.hasMatch())
        return false;
    for (int i = 1; i <= 4; ++i) {
        if (m.captured(i).toInt() > 255)
            return false;
    }
    return true;
}

// The part of a router shared by the list, the details and the answers to add and update. The API
// password is deliberately not among the fields, so keep it out when adding more.
json::object routersIdentityJson(const Router& r)
{
    json::object o;
    o["id"] = r.id;
    o["name"] = text(r.name);
    o["ip_address"] = text(r.ipAddress);
    o["api_username"] = text(r.apiUsername);
    o["monitor_interface"] = text(r.monitorInterface);
    return o;
}

Reply routerList(const Call& call)
{
    // A manager without routers gets an empty array and a success.
    json::array routers;
    for (const Router* r : call.world.routersOf(call.ownerId)) {
        json::object o = routersIdentityJson(*r);
        o["created_at"] = text(r->createdAt);
        routers.emplace_back(std::move(o));
    }
    json::object data;
    data["routers"] = std::move(routers);
    return Reply::success(std::move(data));
}

Reply details(const Call& call)
{
    // This check has to come before call.router() is dereferenced, here and in the other handlers
    // that work on one router.
    if (auto refused = call.refuseRouter())
        return *refused;
    return Reply::success(routersIdentityJson(*call.router()));
}

// All the checks come before an id is taken or the world is changed, so a refused router leaves no
// trace.
Reply add(const Call& call)
{
    Router r;
    r.name = call.text(u"name").trimmed();
    r.ipAddress = call.text(u"ip_address").trimmed();
    r.apiUsername = call.text(u"api_username").trimmed();
    // The password is not trimmed, as spaces may be part of it.
    r.apiPassword = call.text(u"api_password");
    r.monitorInterface = call.text(u"monitor_interface").trimmed();
    // The monitor interface is the one field that may stay empty.
    if (r.name.isEmpty() || r.ipAddress.isEmpty() || r.apiUsername.isEmpty() || r.apiPassword.isEmpty())
        return Reply::unprocessable(u"All fields are required."_s);
    if (!isIpAddress(r.ipAddress))
        return Reply::unprocessable(u"Invalid IP address."_s);
    const User* owner = call.world.userById(call.ownerId);
    const QList<Router*> existing = call.world.routersOf(call.ownerId);
    // A limit of 0 means no limit. With a limit of 3, a manager who has 2 routers may add one and
    // a manager who has 3 is refused.
    if (owner && owner->routerLimit > 0 && existing.size() >= owner->routerLimit)
        return Reply::unprocessable(u"Your plan allows "_s + QString::number(owner->routerLimit) + u" routers."_s);
    // Only the manager's own routers are compared, so two managers may have the same address.
    for (const Router* other : existing) {
        if (other->ipAddress == r.ipAddress)
            return Reply::unprocessable(u"A router with this address exists already."_s);
    }
    r.id = call.world.nextId("router");
    r.ownerId = call.ownerId;
    r.createdAt = stamp(call.world.now());
    // No device is asked: board, version, load and uptime are fixed values that give a new router
    // something to show.
    r.boardName = u"RB4011iGS+"_s;
    r.version = u"7.15"_s;
    r.cpuLoad = 3;
    r.uptimeSeconds = 3600;
    call.world.routers().append(r);
    return Reply::success(routersIdentityJson(r), u"Router added."_s);
}

// Tries the typed values without storing anything. A router that does not answer is still a
// success reply; the result is in "reachable", and the other fields are then empty or 0.
Reply testConnection(const Call& call)
{
    const QString ip = call.text(u"ip_address").trimmed();
    if (ip.isEmpty())
        return Reply::missingField(u"ip_address"_s);
    if (!isIpAddress(ip))
        return Reply::unprocessable(u"Invalid IP address."_s);
    // Routers answer on the private networks of the sample world and with a user and password.
    const bool privateAddress = ip.startsWith(u"10.") || ip.startsWith(u"192.168.") || ip.startsWith(u"172.16.");
    const bool reachable
        = privateAddress && !call.text(u"api_username").isEmpty() && !call.text(u"api_password").isEmpty();
    json::object data;
    data["reachable"] = reachable;
    // The delay is derived from the address and lies between 3 and 42 ms.
    data["latency_ms"] = reachable ? 3 + int(qHash(ip) % 40) : 0;
    data["identity"] = text(reachable ? u"MikroTik-"_s + ip.section(u'.', 2, 3) : QString());
    data["routeros_version"] = reachable ? "7.15" : "";
    data["board_name"] = reachable ? "RB4011iGS+" : "";
    data["architecture"] = reachable ? "arm" : "";
    data["uptime"] = reachable ? "1d2h3m4s" : "";
    return Reply::success(std::move(data), reachable ? u"Connected."_s : u"The router does not answer."_s);
}

Reply update(const Call& call)
{
    if (auto refused = call.refuseRouter())
        return *refused;
    // A reference to the world's own router, so each assignment below takes effect at once. That
    // is why both required fields are checked before the first one.
    Router& r = *call.router();
    const QString name = call.text(u"name").trimmed();
    const QString apiUsername = call.text(u"api_username").trimmed();
    if (name.isEmpty() || apiUsername.isEmpty())
        return Reply::unprocessable(u"Name and API user are required."_s);
    r.name = name;
    r.apiUsername = apiUsername;
    // An empty password means "keep the old one", as the screens never receive it to send it back.
    if (!call.text(u"api_password").isEmpty())
        r.apiPassword = call.text(u"api_password");
    // Here presence counts and not content: a field sent empty clears the interface, a field not
    // sent leaves it as it was.
    if (call.request.field(u"monitor_interface"))
        r.monitorInterface = call.text(u"monitor_interface").trimmed();
    return Reply::success(routersIdentityJson(r), u"Router updated."_s);
}

Reply remove(const Call& call)
{
    if (auto refused = call.refuseRouter())
        return *refused;
    const User* owner = call.world.userById(call.ownerId);
    // The code compared is the one on the owner's account, and it is checked before anything is
    // removed.
    if (!owner || call.text(u"secret_code").trimmed() != owner->deleteCode)
        return Reply::forbidden(u"The secret code is wrong."_s);
    // The id is copied first because the router it is read from is gone after the next line, while
    // the debtors still have to be matched by it.
    const qint64 id = call.router()->id;
    call.world.routers().removeIf([id](const Router& r) { return r.id == id; });
    call.world.debtors().removeIf([id](const Debtor& d) { return d.routerId == id; });
    return Reply::success({}, u"Router deleted."_s);
}

Reply logs(const Call& call)
{
    if (auto refused = call.refuseRouter())
        return *refused;
    // Being signed in and having the router is not enough; the "view_logs" right is needed too.
    if (auto refused = call.refuseUnless(u"view_logs"_s))
        return *refused;
    const Router& r = *call.router();
    struct Line
    {
        // Counted back from the moment of the call, so the log looks fresh whenever it is read.
        // The table runs from newest to oldest and is sent in that order.
        int minutesAgo;
        const char* topics;
        // Null for a line that reports no level; the member is then left out of the JSON.
        const char* level;
        const char* message;
    };
    static constexpr Line kLines[] = {
        {2, "pppoe,ppp,info", "info", "<pppoe-ali104>: connected"},
        {5, "pppoe,ppp,info", "info", "<pppoe-sara117>: disconnected, peer-request"},
        {11, "system,error,critical", "critical", "login failure for user admin from 185.220.101.4 via winbox"},
        {17, "interface,warning", "warning", "ether5 link down"},
        {18, "interface,info", nullptr, "ether5 link up (speed 1G, full duplex)"},
        {42, "dhcp,error", "error", "dhcp-lan offering lease 10.10.5.20 without success"},
        {65, "system,info,account", "info", "user orvex-api logged in from 10.0.0.2 via api"},
        {120, "ppp,pppoe,warning", "warning", "<pppoe-omar150>: authentication failed"},
    };
    json::array lines;
    const QDateTime now = call.world.now();
    for (const Line& line : kLines) {
        json::object o;
        // At 12:00:00 on 2 March a line two minutes old reads "mar/02 11:58:00".
        o["time"] = text(now.addSecs(-qint64(line.minutesAgo) * 60).toString(u"MMM/dd HH:mm:ss"_s).toLower());
        json::array topics;
        // The topics go out as an array: "pppoe,ppp,info" becomes three entries.
        for (const QString& topic : QString::fromLatin1(line.topics).split(u','))
            topics.emplace_back(jsonText(topic));
        o["topics"] = std::move(topics);
        if (line.level)
            o["level"] = line.level; // a line without a level is an "info" line
        o["message"] = line.message;
        lines.emplace_back(std::move(o));
    }
    json::object data;
    data["router_id"] = r.id;
    // The count has to be read before the lines are moved into the answer on the next line.
    data["count"] = lines.size();
    data["logs"] = std::move(lines);
    return Reply::success(std::move(data));
}

// Splits the required names into present and missing, keeping their order. Required pool-main and
// pool-expired with pool-expired missing gives one name in each list and a total of 2. A missing
// name that is not required appears nowhere, so callers must pass a required list that covers it.
json::object checkGroup(const QStringList& required, const QStringList& missing)
{
    json::array req, present, absent;
    for (const QString& name : required) {
        req.emplace_back(jsonText(name));
        (missing.contains(name) ? absent : present).emplace_back(jsonText(name));
    }
    json::object o;
    o["required"] = std::move(req);
    o["present"] = std::move(present);
    o["missing"] = std::move(absent);
    o["count_total"] = required.size();
    return o;
}

Reply validateSettings(const Call& call)
{
    if (auto refused = call.refuseRouter())
        return *refused;
    const Router& r = *call.router();
    // The paid plans each need a profile of their own, and "expired" is needed on top of them.
    QStringList profiles;
    for (const QString& plan : World::planNames()) {
        if (!World::isFreePlan(plan))
            profiles.append(plan);
    }
    profiles.append(u"expired"_s);
    const QStringList pools{u"pool-main"_s, u"pool-expired"_s, u"pool-south"_s};
    // pool-south is required only when the router lacks some pool. With nothing missing two pools
    // are listed; with pool-south missing all three are, so that checkGroup can report it.
    const QStringList poolsNeeded = r.missingPools.isEmpty() ? QStringList{u"pool-main"_s, u"pool-expired"_s} : pools;
    const QStringList queueTypes{u"pcq-download"_s, u"pcq-upload"_s};
    json::object data;
    // Queue types do not count here, as they are checked below against an empty missing list and
    // so are all present.
    data["all_ok"] = r.missingProfiles.isEmpty() && r.missingPools.isEmpty();
    data["profiles"] = checkGroup(profiles, r.missingProfiles);
    data["pools"] = checkGroup(poolsNeeded, r.missingPools);
    data["queue_types"] = checkGroup(queueTypes, {});
    json::object router;
    router["name"] = text(r.name);
    router["ip"] = text(r.ipAddress);
    data["router"] = std::move(router);
    return Reply::success(std::move(data));
}

} // namespace

// Collectors reach only the routes open to any signed-in user: list, details and logs. Adding,
// testing, changing, deleting and validating are kept to managers at the route, so those handlers
// do not check the role themselves.
void addRouterRoutes(Routes& routes)
{
    routes.get(u"orvex-api/router/list.php"_s, Access::signedIn, routerList);
    routes.get(u"orvex-api/router/details.php"_s, Access::signedIn, details);
    routes.post(u"orvex-api/router/add.php"_s, Access::manager, add);
    routes.post(u"orvex-api/router/test_connection.php"_s, Access::manager, testConnection);
    routes.post(u"orvex-api/router/update.php"_s, Access::manager, update);
    routes.post(u"orvex-api/router/delete.php"_s, Access::manager, remove);
    routes.get(u"orvex-api/router/logs.php"_s, Access::signedIn, logs);
    routes.get(u"orvex-api/router/validate_settings.php"_s, Access::manager, validateSettings);
}

} // namespace orvex::sample
