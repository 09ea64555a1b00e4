// Announcements of the maker's staff as the managers see them: admin/announcements (the list of a
// system and dismissing one); and the staff's managers list, admin/list: the world's managers
// first, then a drawn crowd over the three systems.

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

json::object membership(
    bool member, const char* status, const QString& account = {}, bool collectors = false, const QString& panelUrl = {})
{
    json::object o;
    o["member"] = member;
    o["status"] = status;
    o["account"] = text(account);
    o["collector_access"] = collectors;
    o["panel_url"] = text(panelUrl);
    return o;
}

struct DrawnManager
{
    const char* username;
    const char* name;
    const char* status;
    const char* systems; // letters: o own, e EarthLink, s SAS4; capitals are active there
    int routers;
    bool support;
    const char* platform; // "" without the app
    int lastSeenDaysAgo;
};

// Varied on purpose: every status, system mix, support and app state the panel tells apart.
constexpr DrawnManager kDrawnManagers[] = {
    {"alnoor.net", "شبكة النور", "active", "OE", 3, true, "android", 0},
    {"basra.fiber", "Basra Fiber", "active", "O", 5, true, "ios", 1},
    {"kufa.link", "كوفة لينك", "active", "Es", 0, false, "android", 3},
    {"najaf.wifi", "نجف واي فاي", "inactive", "o", 2, false, "", 0},
    {"erbil.net", "Erbil Net", "active", "S", 0, true, "android", 0},
    {"karbala.max", "كربلاء ماكس", "pending", "o", 0, false, "", 0},
    {"hilla.speed", "حلة سبيد", "active", "OES", 7, true, "ios", 0},
    {"mosul.online", "Mosul Online", "active", "oE", 1, false, "android", 12},
    {"diwaniya.net", "الديوانية نت", "inactive", "e", 0, false, "android", 40},
    {"amara.wave", "موجة العمارة", "active", "O", 4, false, "android", 2},
    {"samawah.sky", "سماء السماوة", "active", "Se", 0, true, "", 0},
    {"kut.fast", "Kut Fast", "pending", "", 0, false, "", 0},
    {"duhok.air", "Duhok Air", "active", "E", 0, false, "ios", 5},
    {"ramadi.net", "الرمادي نت", "inactive", "o", 1, false, "android", 90},
    {"tikrit.link", "تكريت لينك", "active", "O", 2, true, "android", 0},
    {"zakho.wifi", "Zakho WiFi", "active", "oS", 0, false, "android", 1},
    {"baquba.fiber", "بعقوبة فايبر", "pending", "", 0, false, "", 0},
    {"sulay.net", "Sulay Net", "active", "OE", 6, true, "ios", 0},
    {"nasiriya.max", "الناصرية ماكس", "active", "E", 0, false, "android", 7},
    {"fallujah.on", "الفلوجة أون", "inactive", "s", 0, false, "", 0},
    {"kirkuk.sky", "Kirkuk Sky", "active", "O", 3, false, "android", 20},
    {"qurna.net", "القرنة نت", "pending", "", 0, false, "", 0},
    {"babil.net", "بابل نت", "active", "O", 2, false, "android", 4},
    {"anbar.link", "Anbar Link", "inactive", "oe", 0, false, "", 0},
};

json::object drawnManagerJson(const DrawnManager& d, qint64 id, const QDateTime& now, int index)
{
    json::object o;
    o["id"] = text(QString::number(id));
    o["username"] = d.username;
    o["display_name"] = d.name;
    o["role"] = "admin";
    o["status"] = d.status;
    o["router_count"] = d.routers;
    o["wa_phone"] = text(index % 5 == 3 ? QString() : u"0770%1"_s.arg(1200000 + index * 7919, 7, 10, QChar(u'0')));
    o["email"] = text(QString::fromLatin1(d.username) + u"@example.com"_s);
    o["price_note"] = index % 4 == 0 ? "25,000 a month" : "";
    o["has_support"]
        = d.support ? json::value(index % 2 == 0 ? json::value(1) : json::value(true)) : json::value(false);
    o["backup_email"] = index % 3 == 0 ? "configured" : "";
    const bool inactive = QLatin1StringView(d.status) == "inactive"_L1;
    o["inactive_message"] = inactive ? (index % 2 ? "Subscription ended" : "Stopped by the staff") : "";
    o["is_manually_disabled"] = inactive && index % 2 == 0;
    o["disable_encryption"] = index % 6 == 5;
    const bool app = *d.platform != 0;
    o["app_devices"] = app ? 1 + index % 3 : 0;
    o["app_version"] = app ? "3.4.1" : "";
    o["app_build"] = app ? "341" : "";
    o["app_platform"] = d.platform;
    o["app_last_seen_ts"] = app ? now.addDays(-d.lastSeenDaysAgo).addSecs(-3600 * (index % 9)).toSecsSinceEpoch() : 0;
    json::object systems;
    for (const char* c = d.systems; *c; ++c) {
        const bool active = QChar::fromLatin1(*c).isUpper();
        const char* status = active ? "active" : "inactive";
        switch (QChar::fromLatin1(*c).toLower().toLatin1()) {
        case 'o':
            systems["orvex"] = membership(true, status, {}, index % 2 == 0);
            break;
        case 'e':
            systems["earthlink"]
                = membership(true, status, QString::fromLatin1(d.username).section(u'.', 0, 0) + u"@el"_s);
            break;
        case 's':
            systems["sas4"] = membership(true, status, u"admin"_s, false, u"https://sas.example.net/"_s);
            break;
        default:
            break;
        }
    }
    o["systems"] = std::move(systems);
    o["no_system"] = *d.systems == 0;
    o["registered_at"] = now.addDays(-(index * 11 % 400)).toSecsSinceEpoch();
    return o;
}

json::object worldManagerJson(World& world, const User& u)
{
    json::object o;
    o["id"] = text(QString::number(u.id));
    o["username"] = text(u.username);
    o["display_name"] = text(u.displayName);
    o["role"] = text(u.role);
    o["status"] = text(u.status);
    int routers = 0;
    for (const Router& r : world.routers())
        routers += r.ownerId == u.id ? 1 : 0;
    o["router_count"] = routers;
    o["wa_phone"] = text(u.phone);
    o["email"] = text(u.email);
    o["price_note"] = "";
    o["has_support"] = true;
    o["backup_email"] = u.backupEmail.isEmpty() ? "" : "configured";
    o["inactive_message"] = "";
    o["is_manually_disabled"] = false;
    o["disable_encryption"] = false;
    o["app_devices"] = 1;
    o["app_version"] = "3.4.1";
    o["app_build"] = "341";
    o["app_platform"] = "android";
    o["app_last_seen_ts"] = world.now().toSecsSinceEpoch();
    json::object systems;
    systems["orvex"] = membership(true, u.status == u"active" ? "active" : "inactive", {}, u.collectorsEnabled);
    o["systems"] = std::move(systems);
    o["no_system"] = false;
    o["registered_at"] = QDateTime::fromString(u.createdAt, Qt::ISODate).toSecsSinceEpoch();
    return o;
}

Reply managersList(const Call& call)
{
    json::array admins;
    for (const User& u : call.world.users()) {
        if (u.role == u"admin")
            admins.emplace_back(worldManagerJson(call.world, u));
    }
    const QDateTime now = call.world.now();
    int index = 0;
    for (const DrawnManager& d : kDrawnManagers) {
        admins.emplace_back(drawnManagerJson(d, 1000 + index, now, index));
        ++index;
    }
    // The backend counts the systems itself; only the own system's count is sent, as it does.
    qint64 own = 0;
    for (const json::value& a : admins) {
        const json::object& systems = a.as_object().at("systems").as_object();
        own += systems.contains("orvex") ? 1 : 0;
    }
    json::object counts;
    counts["orvex"] = own;
    json::object data;
    data["admins"] = std::move(admins);
    data["system_counts"] = std::move(counts);
    return Reply::success(std::move(data));
}

} // namespace

void addAdminRoutes(Routes& routes)
{
    routes.get(u"orvex-api/admin/list.php"_s, Access::staff, managersList);
    routes.get(u"orvex-api/admin/announcements.php"_s, Access::signedIn, adminList);
    routes.post(u"orvex-api/admin/announcements.php"_s, Access::signedIn, act);
}

} // namespace orvex::sample
