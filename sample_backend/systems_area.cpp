// The account's management systems: systems/status, and linking an EarthLink or a SAS4 account (one
// panel account per Orvex account and back; the token must be one the sample panel gave that
// account). "elbound" and "s4bound" are linked to other Orvex accounts from the start.

#include "sample_backend/earthlink_panel.h"
#include "sample_backend/routes.h"
#include "sample_backend/sas4_panel.h"
#include "sample_backend/wire.h"

#include <QUrl>

using namespace Qt::StringLiterals;

namespace orvex::sample {

namespace {

// Links are looked up by call.ownerId, not by the caller's own id. A system that is not linked is
// left out of the object altogether, so the client must test for the key.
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
        // With no stored choice for this owner, collectors count as having access.
        earthlink["collector_access"] = panel.collectorAccess.value(call.ownerId, true);
        systems["earthlink"] = std::move(earthlink);
    }
    Sas4PanelWorld& sas4Panel = call.world.sas4Panel;
    if (const auto linked = sas4Panel.links.constFind(call.ownerId); linked != sas4Panel.links.cend()) {
        json::object sas4;
        sas4["account"] = jsonText(linked->account);
        sas4["collector_access"] = sas4Panel.collectorAccess.value(call.ownerId, true);
        sas4["panel_url"] = jsonText(linked->panelUrl);
        systems["sas4"] = std::move(sas4);
    }
    // A collector gets the object bare, with "orvex" at the top of the data; other callers find it
    // under "systems".
    if (call.user->isCollector()) {
        // The backend gives the systems object either wrapped in "systems" or as the data itself.
        return Reply::success(std::move(systems));
    }
    json::object data;
    data["systems"] = std::move(systems);
    return Reply::success(std::move(data));
}

// The code goes out as "blocked", so the client can tell the refusals apart without reading the
// message. An account is passed only for "already_bound", where it is the caller's own link;
// "bound_elsewhere" does not say who holds it.
Reply refusedLink(int status, const char* code, const QString& message, const QString& account = {})
{
    json::object data;
    data["blocked"] = code;
    if (!account.isEmpty())
        data["account"] = jsonText(account);
    return Reply::failure(status, message, std::move(data));
}

// A SAS4 account is linked by its key (username "@" panel host) with the token the sample panel
// gave that account.
Reply linkSas4(const Call& call)
{
    const QString username = call.text(u"username").trimmed();
    S4SampleAccount* s4 = sas4SampleAccount(call.world, username);
    const QString panelUrl = call.text(u"panel_url").trimmed();
    const QString key = username.toLower() + u'@' + QUrl(panelUrl).host().toLower();
    // The null test must stay first, as the token check reads s4->username. An unknown user, a
    // wrong token and a key that does not match all get the same answer.
    if (!s4 || !sas4TokenIsFor(call.world, call.text(u"token"), s4->username)
        || call.text(u"account").trimmed().toLower() != key)
        return refusedLink(422, "unverified", u"The SAS panel did not confirm this account."_s);
    Sas4PanelWorld& panel = call.world.sas4Panel;
    const S4Link mine = panel.links.value(call.ownerId);
    // Linking the same key again passes and stores the panel URL anew. Another account has to be
    // unlinked first.
    if (!mine.account.isEmpty() && mine.account != key)
        return refusedLink(409, "already_bound", u"This account is linked to another SAS4 account."_s, mine.account);
    // Two sources count as taken: the sample account's own preset, and a link held by another
    // owner. The caller's own entry is skipped, or linking again would be refused.
    bool elsewhere = !s4->boundElsewhereTo.isEmpty();
    for (auto it = panel.links.cbegin(); it != panel.links.cend(); ++it)
        elsewhere = elsewhere || (it.key() != call.ownerId && it->account == key);
    if (elsewhere)
        return refusedLink(409, "bound_elsewhere", u"This SAS4 account is linked to another account."_s);
    panel.links.insert(call.ownerId, S4Link{key, panelUrl, s4->username});
    json::object data;
    data["account"] = jsonText(key);
    return Reply::success(std::move(data));
}

Reply linkSystem(const Call& call)
{
    if (call.text(u"system") == u"sas4")
        return linkSas4(call);
    if (call.text(u"system") != u"earthlink")
        return Reply::unprocessable(u"Only EarthLink and SAS4 accounts are linked in the sample backend."_s);
    const QString account = call.text(u"account").trimmed();
    ElSampleAccount* el = earthlinkSampleAccount(call.world, account);
    if (!el || !earthlinkTokenIsFor(call.world, call.text(u"token"), el->username))
        return refusedLink(422, "unverified", u"EarthLink did not confirm this account."_s);
    EarthlinkPanelWorld& panel = call.world.earthlinkPanel;
    const QString mine = panel.links.value(call.ownerId);
    // The case is ignored here and in the loop below, whereas SAS4 keys are compared exactly
    // because they are already lowercase.
    if (!mine.isEmpty() && mine.compare(el->username, Qt::CaseInsensitive) != 0)
        return refusedLink(409, "already_bound", u"This account is linked to another EarthLink account."_s, mine);
    bool elsewhere = !el->boundElsewhereTo.isEmpty();
    for (auto it = panel.links.cbegin(); it != panel.links.cend(); ++it)
        elsewhere = elsewhere || (it.key() != call.ownerId && it->compare(el->username, Qt::CaseInsensitive) == 0);
    if (elsewhere)
        return refusedLink(409, "bound_elsewhere", u"This EarthLink account is linked to another account."_s);
    // Stores the sample account's spelling of the name, not what the caller typed, and returns the
    // same.
    panel.links.insert(call.ownerId, el->username);
    json::object data;
    data["account"] = jsonText(el->username);
    return Reply::success(std::move(data));
}

Reply unlinkSystem(const Call& call)
{
    if (call.text(u"system") == u"sas4") {
        // Removing a link that is not there does nothing and still succeeds, so unlinking twice is
        // harmless. The collectorAccess entry stays, and its value shows again after a new link.
        call.world.sas4Panel.links.remove(call.ownerId);
        return Reply::success();
    }
    if (call.text(u"system") != u"earthlink")
        return Reply::unprocessable(u"Only EarthLink accounts are linked in the sample backend."_s);
    call.world.earthlinkPanel.links.remove(call.ownerId);
    return Reply::success();
}

} // namespace

void addSystemsRoutes(Routes& routes)
{
    // Status takes the wider Access::signedIn, as systemsStatus has its own answer for collectors;
    // changing a link needs Access::manager.
    routes.get(u"orvex-api/systems/status.php"_s, Access::signedIn, systemsStatus);
    routes.post(u"orvex-api/systems/link.php"_s, Access::manager, linkSystem);
    routes.post(u"orvex-api/systems/unlink.php"_s, Access::manager, unlinkSystem);
}

} // namespace orvex::sample
