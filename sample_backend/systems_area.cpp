// The account's management systems: systems/status, and linking an EarthLink account (one
// EarthLink account per Orvex account and back; the token must be one the sample EarthLink API
// gave that account). "elbound" is linked to another Orvex account from the start.

#include "sample_backend/earthlink_panel.h"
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
    EarthlinkPanelWorld& panel = call.world.earthlinkPanel;
    if (const auto linked = panel.links.constFind(call.ownerId); linked != panel.links.cend()) {
        json::object earthlink;
        earthlink["account"] = jsonText(*linked);
        earthlink["collector_access"] = panel.collectorAccess.value(call.ownerId, true);
        systems["earthlink"] = std::move(earthlink);
    }
    if (call.user->isCollector()) {
        // The backend gives the systems object either wrapped in "systems" or as the data itself.
        return Reply::success(std::move(systems));
    }
    json::object data;
    data["systems"] = std::move(systems);
    return Reply::success(std::move(data));
}

Reply refusedLink(int status, const char* code, const QString& message, const QString& account = {})
{
    json::object data;
    data["blocked"] = code;
    if (!account.isEmpty())
        data["account"] = jsonText(account);
    return Reply::failure(status, message, std::move(data));
}

Reply linkSystem(const Call& call)
{
    if (call.text(u"system") != u"earthlink")
        return Reply::unprocessable(u"Only EarthLink accounts are linked in the sample backend."_s);
    const QString account = call.text(u"account").trimmed();
    ElSampleAccount* el = earthlinkSampleAccount(call.world, account);
    if (!el || !earthlinkTokenIsFor(call.world, call.text(u"token"), el->username))
        return refusedLink(422, "unverified", u"EarthLink did not confirm this account."_s);
    EarthlinkPanelWorld& panel = call.world.earthlinkPanel;
    const QString mine = panel.links.value(call.ownerId);
    if (!mine.isEmpty() && mine.compare(el->username, Qt::CaseInsensitive) != 0)
        return refusedLink(409, "already_bound", u"This account is linked to another EarthLink account."_s, mine);
    bool elsewhere = !el->boundElsewhereTo.isEmpty();
    for (auto it = panel.links.cbegin(); it != panel.links.cend(); ++it)
        elsewhere = elsewhere || (it.key() != call.ownerId && it->compare(el->username, Qt::CaseInsensitive) == 0);
    if (elsewhere)
        return refusedLink(409, "bound_elsewhere", u"This EarthLink account is linked to another account."_s);
    panel.links.insert(call.ownerId, el->username);
    json::object data;
    data["account"] = jsonText(el->username);
    return Reply::success(std::move(data));
}

Reply unlinkSystem(const Call& call)
{
    if (call.text(u"system") != u"earthlink")
        return Reply::unprocessable(u"Only EarthLink accounts are linked in the sample backend."_s);
    call.world.earthlinkPanel.links.remove(call.ownerId);
    return Reply::success();
}

} // namespace

void addSystemsRoutes(Routes& routes)
{
    routes.get(u"orvex-api/systems/status.php"_s, Access::signedIn, systemsStatus);
    routes.post(u"orvex-api/systems/link.php"_s, Access::manager, linkSystem);
    routes.post(u"orvex-api/systems/unlink.php"_s, Access::manager, unlinkSystem);
}

} // namespace orvex::sample
