// What the SAS4 screens ask of the backend: the manager's switch that lets his collectors into his
// linked SAS4 panel ("orvex-api/sas4/collector_access.php"). Enabling hands over the panel
// password, which the backend checks against the panel: a wrong one is refused ("refused"), an
// account that asks a one-time code at every sign-in cannot be kept ("otp").

#include "sample_backend/routes.h"
#include "sample_backend/sas4_panel.h"

using namespace Qt::StringLiterals;

namespace orvex::sample {

namespace {

Reply s4AccessRefusal(const char* blocked, const QString& message, int status = 422)
{
    json::object data;
    data["blocked"] = blocked;
    return Reply::failure(status, message, std::move(data));
}

Reply sas4CollectorAccess(const Call& call)
{
    Sas4PanelWorld& panel = call.world.sas4Panel;
    const auto linked = panel.links.constFind(call.ownerId);
    if (linked == panel.links.cend())
        return s4AccessRefusal("s4_not_bound", u"No SAS4 account is linked."_s, 403);
    const QString account = call.text(u"account").trimmed();
    if (!account.isEmpty() && account.compare(linked->account, Qt::CaseInsensitive) != 0)
        return Reply::badRequest(u"That SAS4 account is not the linked one."_s);
    const QString action = call.text(u"action");
    if (action == u"disable") {
        panel.collectorAccess.insert(call.ownerId, false);
        json::object data;
        data["enabled"] = false;
        return Reply::success(std::move(data), u"Collector access stopped."_s);
    }
    if (action != u"enable")
        return Reply::badRequest(u"Unknown action."_s);
    if (linked->panelUrl.isEmpty())
        return s4AccessRefusal("s4_no_panel", u"The panel address is unknown."_s);
    const S4SampleAccount* s4 = sas4SampleAccount(call.world, linked->username);
    if (!s4 || s4->password != call.text(u"password"))
        return s4AccessRefusal("refused", u"The panel refused the password."_s);
    if (s4->wantsOtp)
        return s4AccessRefusal("otp", u"The account asks for a one-time code."_s);
    panel.collectorAccess.insert(call.ownerId, true);
    json::object data;
    data["enabled"] = true;
    return Reply::success(std::move(data), u"Collectors may enter."_s);
}

} // namespace

void addSas4ScreensRoutes(Routes& routes)
{
    routes.post(u"orvex-api/sas4/collector_access.php"_s, Access::manager, sas4CollectorAccess);
}

} // namespace orvex::sample
