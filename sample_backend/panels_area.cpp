// EarthLink and SAS4 through the backend. No panel account is linked in the sample world, so the
// panel endpoints the program reaches answer "not bound", the way the backend refuses them; the
// EarthLink relay, which carries the manager's own EarthLink token, reaches the sample EarthLink API.

#include "sample_backend/earthlink_panel.h"
#include "sample_backend/routes.h"
#include "sample_backend/wire.h"

using namespace Qt::StringLiterals;

namespace orvex::sample {

namespace {

Handler notBound(const char* blocked, const QString& message)
{
    return [blocked, message](const Call&) {
        json::object data;
        data["blocked"] = blocked;
        return Reply::failure(403, message, std::move(data));
    };
}

Reply relayEarthlink(const Call& call)
{
    json::object wrapped;
    for (const char* key : {"m", "p", "q", "b", "ct"})
        if (const json::value* v = call.request.jsonMember(key))
            wrapped[key] = *v;
    return performWrappedEarthlinkRequest(call.world, wrapped, call.request.header("X-El-Token"));
}

// A collector works in his manager's linked EarthLink account, when the manager lets him.
Reply proxyEarthlink(const Call& call)
{
    EarthlinkPanelWorld& panel = call.world.earthlinkPanel;
    const QString account = panel.links.value(call.ownerId);
    if (account.isEmpty()) {
        json::object data;
        data["blocked"] = "el_not_bound";
        return Reply::failure(403, u"No EarthLink account is linked."_s, std::move(data));
    }
    if (call.user->isCollector() && !panel.collectorAccess.value(call.ownerId, true))
        return Reply::forbidden(u"Your manager has not let collectors into EarthLink."_s);
    json::object wrapped;
    for (const char* key : {"m", "p", "q", "b", "ct"})
        if (const json::value* v = call.request.jsonMember(key))
            wrapped[key] = *v;
    // One token of the proxy's own per account, not one per call.
    QString token = panel.tokens.key(account);
    if (token.isEmpty())
        token = issueEarthlinkToken(call.world, account);
    return performWrappedEarthlinkRequest(call.world, wrapped, token.toUtf8());
}

} // namespace

void addPanelRoutes(Routes& routes)
{
    const Handler earthlink = notBound("el_not_bound", u"No EarthLink account is linked."_s);
    // The panels' pass-through takes what the panel's request was; the debts' answers to the panel are forms.
    // The relay carries a manager's own EarthLink request to the sample EarthLink API.
    routes.post(u"orvex-api/earthlink/relay.php"_s, Access::signedIn, relayEarthlink, Body::json);
    routes.post(u"orvex-api/earthlink/proxy.php"_s, Access::signedIn, proxyEarthlink, Body::json);
    for (const char* operation : {"vpn", "collector_access"})
        routes.getOrPost(
            u"orvex-api/earthlink/"_s + QLatin1String(operation) + u".php"_s, Access::signedIn, earthlink, Body::any);
    const Handler sas4 = notBound("s4_not_bound", u"No SAS4 account is linked."_s);
    for (const char* operation :
        {"proxy", "vpn", "plan_prices", "debts_sync", "debts_start", "debts_restore", "collector_access"})
        routes.getOrPost(
            u"orvex-api/sas4/"_s + QLatin1String(operation) + u".php"_s, Access::signedIn, sas4, Body::any);
    for (const char* operation : {"hide_refill", "transfer_answer"})
        routes.getOrPost(u"orvex-api/sas4/"_s + QLatin1String(operation) + u".php"_s, Access::signedIn, sas4);
}

} // namespace orvex::sample
