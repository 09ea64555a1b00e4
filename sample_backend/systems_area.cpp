// The account's management systems: systems/status.

#include "sample_backend/routes.h"
#include "sample_backend/wire.h"

using namespace Qt::StringLiterals;

namespace orvex::sample {

namespace {

Reply systemsStatus(const Call& call)
{
    // Only the own system is set up in the sample world; EarthLink and SAS4 are not linked.
    json::object own;
    own["account"] = "";
    own["collector_access"] = true;
    json::object systems;
    systems["orvex"] = std::move(own);
    if (call.user->isCollector()) {
        // The backend gives the systems object either wrapped in "systems" or as the data itself.
        return Reply::success(std::move(systems));
    }
    json::object data;
    data["systems"] = std::move(systems);
    return Reply::success(std::move(data));
}

} // namespace

void addSystemsRoutes(Routes& routes)
{
    routes.get(u"orvex-api/systems/status.php"_s, Access::signedIn, systemsStatus);
}

} // namespace orvex::sample
