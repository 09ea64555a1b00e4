// "orvex-api/earthlink/vpn.php": the backend's VPN link into the EarthLink network for the device
// monitor. With the password "vpn123" the tunnel connects after three status reads; any other is
// refused ("auth_failed") after one. The password is kept and never sent back.
// "orvex-api/earthlink/collector_access.php": the manager lets his collectors in with his linked
// EarthLink account's password, which the backend checks first (a wrong one is blocked "refused").

#include "sample_backend/earthlink_panel.h"
#include "sample_backend/routes.h"
#include "sample_backend/world.h"

using namespace Qt::StringLiterals;

namespace orvex::sample {

namespace {

const QString kSampleVpnPassword = u"vpn123"_s;

json::object vpnData(const ElSampleVpn& v, qint64 now)
{
    json::object o;
    o["linked"] = v.linked;
    o["state"] = jsonText(v.state);
    if (v.error.isEmpty())
        o["error"] = nullptr;
    else
        o["error"] = jsonText(v.error);
    o["vpn_user"] = jsonText(v.user);
    if (v.linked && v.state == u"connected"_s)
        o["tunnel_ip"] = "10.255.12.7";
    else
        o["tunnel_ip"] = nullptr;
    o["server_time"] = now;
    o["since"] = v.since;
    // As the backend sends it: a text of digits.
    o["connected_at"] = jsonText(QString::number(v.connectedAt));
    return o;
}

Reply vpn(const Call& call)
{
    if (call.user && call.user->role == u"collector"_s && call.request.method() != "GET")
        return Reply::forbidden(u"Only the manager sets the VPN link."_s);
    ElSampleVpn& v = call.world.earthlinkPanel.vpn[call.ownerId];
    const qint64 now = call.world.now().toSecsSinceEpoch();
    if (call.request.method() == "GET") {
        if (v.linked && v.state == u"connecting"_s && --v.readsUntilUp <= 0) {
            if (v.password == kSampleVpnPassword) {
                v.state = u"connected"_s;
                v.connectedAt = now;
            } else {
                v.state = u"auth_failed"_s;
            }
            v.since = now;
        }
        return Reply::success(vpnData(v, now));
    }
    const QString action = call.text(u"action");
    if (action == u"save"_s) {
        const QString user = call.text(u"vpn_user").trimmed();
        const QString password = call.text(u"vpn_password");
        if (user.isEmpty() || password.isEmpty())
            return Reply::unprocessable(u"The VPN username and password are required."_s);
        v.linked = true;
        v.user = user;
        v.password = password;
        v.state = u"connecting"_s;
        v.error.clear();
        v.readsUntilUp = password == kSampleVpnPassword ? 3 : 1;
        v.since = now;
        v.connectedAt = 0;
        return Reply::success(vpnData(v, now), u"Saved."_s);
    }
    if (action == u"remove"_s) {
        v = ElSampleVpn{};
        return Reply::success(vpnData(v, now), u"Removed."_s);
    }
    return Reply::badRequest(u"Unknown action."_s);
}

Reply collectorAccess(const Call& call)
{
    EarthlinkPanelWorld& panel = call.world.earthlinkPanel;
    const QString action = call.text(u"action");
    if (action == u"disable"_s) {
        panel.collectorAccess[call.ownerId] = false;
        json::object data;
        data["enabled"] = false;
        return Reply::success(std::move(data));
    }
    if (action != u"enable"_s)
        return Reply::badRequest(u"Unknown action."_s);
    const QString linked = panel.links.value(call.ownerId);
    ElSampleAccount* account = linked.isEmpty() ? nullptr : earthlinkSampleAccount(call.world, linked);
    if (!account)
        return Reply::unprocessable(u"No Earthlink account is linked."_s);
    if (call.text(u"password") != account->password) {
        json::object data;
        data["blocked"] = "refused";
        return Reply::failure(422, u"Earthlink did not accept the password."_s, std::move(data));
    }
    panel.collectorAccess[call.ownerId] = true;
    json::object data;
    data["enabled"] = true;
    return Reply::success(std::move(data));
}

} // namespace

void addEarthlinkVpnRoutes(Routes& routes)
{
    routes.getOrPost(u"orvex-api/earthlink/vpn.php"_s, Access::signedIn, vpn);
    routes.post(u"orvex-api/earthlink/collector_access.php"_s, Access::manager, collectorAccess);
}

} // namespace orvex::sample
