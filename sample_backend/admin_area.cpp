// Announcements of the maker's staff as the managers see them: admin/announcements (the list of a
// system and dismissing one).

#include "sample_backend/routes.h"
#include "sample_backend/wire.h"

using namespace Qt::StringLiterals;

namespace orvex::sample {

namespace {

json::object announcementJson(const Announcement& a)
{
    json::object o;
    o["id"] = a.id;
    o["title"] = text(a.title);
    o["message"] = text(a.message);
    o["type"] = text(a.type);
    // The backend writes this flag as "1" or "0".
    o["pinned"] = a.pinned ? "1" : "0";
    o["dismissible"] = a.dismissible;
    o["version"] = a.version;
    o["starts_at"] = text(a.startsAt);
    o["ends_at"] = text(a.endsAt);
    o["updated_at"] = text(a.updatedAt);
    return o;
}

Reply adminList(const Call& call)
{
    QString system = call.text(u"system").trimmed();
    if (system.isEmpty())
        system = u"orvex"_s;
    json::array items;
    for (const Announcement& a : call.world.announcements()) {
        if (a.system == system && !a.dismissedBy.contains(call.user->id))
            items.emplace_back(announcementJson(a));
    }
    json::object data;
    data["items"] = std::move(items);
    return Reply::success(std::move(data));
}

Reply act(const Call& call)
{
    const QString action = call.text(u"action").trimmed();
    if (action != u"dismiss")
        return Reply::unprocessable(u"Unknown action: "_s + action);
    bool ok = false;
    const qint64 id = call.text(u"id").trimmed().toLongLong(&ok);
    for (Announcement& a : call.world.announcements()) {
        if (!ok || a.id != id)
            continue;
        if (!a.dismissible)
            return Reply::unprocessable(u"This announcement cannot be dismissed."_s);
        a.dismissedBy.insert(call.user->id);
        return Reply::success({}, u"Dismissed."_s);
    }
    return Reply::notFound(u"Announcement not found."_s);
}

} // namespace

void addAdminRoutes(Routes& routes)
{
    routes.get(u"orvex-api/admin/announcements.php"_s, Access::signedIn, adminList);
    routes.post(u"orvex-api/admin/announcements.php"_s, Access::signedIn, act);
}

} // namespace orvex::sample
