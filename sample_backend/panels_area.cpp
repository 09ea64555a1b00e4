// EarthLink and SAS4 through the backend. No panel account is linked in the sample world, so the
// panel endpoints the program reaches answer "not bound", the way the backend refuses them.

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

} // namespace

void addPanelRoutes(Routes& routes)
{
    const Handler earthlink = notBound("el_not_bound", u"No EarthLink account is linked."_s);
    // The panels' pass-through takes what the panel's request was; the debts' answers to the panel are forms.
    for (const char* operation : {"proxy", "relay", "vpn", "plan_prices", "debts_sync", "collector_access"})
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
