// The staff's managers list, admin/list: the world's managers first, then a drawn crowd over the
// three systems; and what the staff do to them.

#include "sample_backend/routes.h"
#include "sample_backend/wire.h"

using namespace Qt::StringLiterals;

namespace orvex::sample {

namespace {

// One entry of a manager's "systems" object. inSystem and setStatus read "member" with as_bool(),
// which throws on any other kind, so it has to stay a JSON boolean.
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

// One row of the drawn crowd, made of plain literals so that the table can be constexpr.
// drawnManagerJson dereferences systems and platform without a check, so an absent value must be
// "" and not a null pointer.
struct DrawnManager
{
    const char* username;
    const char* name;
    // One of active, pending or inactive, the same three that saveManager accepts.
    const char* status;
    const char* systems; // letters: o own, e EarthLink, s SAS4; capitals are active there
    int routers;
    bool support;
    const char* platform; // "" without the app
    // Read only when platform is set; without the app the row's last sighting is sent as 0,
    // whatever stands here.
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

// Builds a drawn manager with the same fields as worldManagerJson, so that the handlers need not
// know which kind they hold. What the row lacks is derived from index by remainders, not from a
// random source, so a manager looks the same each time the list is rebuilt.
json::object drawnManagerJson(const DrawnManager& d, qint64 id, const QDateTime& now, int index)
{
    json::object o;
    o["id"] = text(QString::number(id));
    o["username"] = d.username;
    o["display_name"] = d.name;
    o["role"] = "admin";
    o["status"] = d.status;
    o["router_count"] = d.routers;
    // Every fifth manager, from index 3 on, gets a null string for his phone. The others get seven
    // digits after the prefix: index 1 gives 1200000 + 7919, so 07701207919.
    o["wa_phone"] = text(index % 5 == 3 ? QString() : u"0770%1"_s.arg(1200000 + index * 7919, 7, 10, QChar(u'0')));
    o["email"] = text(QString::fromLatin1(d.username) + u"@example.com"_s);
    o["price_note"] = index % 4 == 0 ? "25,000 a month" : "";
    // Support is sent in two forms: the number 1 at an even index and true at an odd one. A reader
    // of the list has to accept both; a manager without support gets false.
    o["has_support"]
        = d.support ? json::value(index % 2 == 0 ? json::value(1) : json::value(true)) : json::value(false);
    o["backup_email"] = index % 3 == 0 ? "configured" : "";
    const bool inactive = QLatin1StringView(d.status) == "inactive"_L1;
    // The message and the manual flag go by the same parity and so agree. Index 3 is inactive and
    // odd: "Subscription ended", not disabled by hand. Index 8 is inactive and even: "Stopped by
    // the staff", disabled by hand.
    o["inactive_message"] = inactive ? (index % 2 ? "Subscription ended" : "Stopped by the staff") : "";
    o["is_manually_disabled"] = inactive && index % 2 == 0;
    o["disable_encryption"] = index % 6 == 5;
    const bool app = *d.platform != 0;
    // One to three devices with the app, none without it. managerDetail and revokeSessions derive
    // the device tokens from this number, and sendPush refuses a manager who has 0.
    o["app_devices"] = app ? 1 + index % 3 : 0;
    o["app_version"] = app ? "3.4.1" : "";
    o["app_build"] = app ? "341" : "";
    o["app_platform"] = d.platform;
    // The extra hours, 0 to 8, spread the sightings without moving a row by a whole day: index 2
    // with 3 days was seen 3 days and 2 hours ago, and a row with 0 days still counts as today.
    // The 0 without the app is what levelOf turns into "signup_only".
    o["app_last_seen_ts"] = app ? now.addDays(-d.lastSeenDaysAgo).addSecs(-3600 * (index % 9)).toSecsSinceEpoch() : 0;
    json::object systems;
    // Each letter adds one membership: "Es" makes EarthLink active and SAS4 inactive, and ""
    // leaves the object empty. A system that is not named gets no entry at all, which inSystem
    // reads as not a member.
    for (const char* c = d.systems; *c; ++c) {
        const bool active = QChar::fromLatin1(*c).isUpper();
        const char* status = active ? "active" : "inactive";
        switch (QChar::fromLatin1(*c).toLower().toLatin1()) {
        case 'o':
            systems["orvex"] = membership(true, status, {}, index % 2 == 0);
            break;
        case 'e':
            // The account is the username up to its first dot, so alnoor.net becomes alnoor@el.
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
    // Registrations lie 11 days apart by index and wrap at 400: index 1 registered 11 days ago,
    // index 36 was 396 days ago, and index 37 is back at 7.
    o["registered_at"] = now.addDays(-(index * 11 % 400)).toSecsSinceEpoch();
    return o;
}

// The same fields as drawnManagerJson, taken from a real account of the world. What is fixed here,
// such as the price note or the encryption flag, can still differ in the list, because
// panelManagers lays the staff's changes over the result.
json::object worldManagerJson(World& world, const User& u)
{
    json::object o;
    o["id"] = text(QString::number(u.id));
    o["username"] = text(u.username);
    o["display_name"] = text(u.displayName);
    o["role"] = text(u.role);
    o["status"] = text(u.status);
    // Counted from the routers on every call, so a router added or given to another owner shows in
    // the next list.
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
    // Seen at this very moment, so levelOf always puts a world manager under "today".
    o["app_last_seen_ts"] = world.now().toSecsSinceEpoch();
    json::object systems;
    systems["orvex"] = membership(true, u.status == u"active" ? "active" : "inactive", {}, u.collectorsEnabled);
    o["systems"] = std::move(systems);
    o["no_system"] = false;
    o["registered_at"] = QDateTime::fromString(u.createdAt, Qt::ISODate).toSecsSinceEpoch();
    return o;
}

json::array panelManagers(World& world);
// Has to be declared before addGeneratedManagers: the template's call does not depend on its
// parameter, so the name is looked up where the template is written. panelManagers stands here for
// managersList, which comes before its definition.
QString textIn(const json::object& o, std::string_view key);

// `count` more managers after the drawn ones, each like one of them under a name of its own, and
// each a member of the own system.
template <typename Add> void addGeneratedManagers(int count, const QDateTime& now, const Add& add)
{
    constexpr int drawn = int(std::size(kDrawnManagers));
    for (int i = 0; i < count; ++i) {
        const int index = drawn + i;
        // The row repeats while index keeps counting: with 24 rows, i = 25 takes row 1 again but
        // has index 49 and id 100025. Ids from 100000 on keep clear of the drawn rows, which start
        // at 1000.
        json::object m = drawnManagerJson(kDrawnManagers[i % drawn], 100000 + i, now, index);
        // Padded to five digits, so the first is gen00001.net. A larger number simply grows longer
        // and stays unique.
        const QString username = u"gen%1.net"_s.arg(i + 1, 5, 10, QChar(u'0'));
        m["username"] = text(username);
        m["display_name"] = text(u"Generated %1"_s.arg(i + 1));
        m["email"] = text(username + u"@example.com"_s);
        // Each one in the own system too, so that its activity report holds them all.
        json::object& systems = m["systems"].as_object();
        // A row that already has the own system keeps the state its letter gave it. One without it
        // takes the state from his account, and pending counts as inactive here.
        if (!systems.contains("orvex"))
            systems["orvex"] = membership(true, textIn(m, "status") == u"active" ? "active" : "inactive");
        // A row without letters came out of drawnManagerJson with true, which no longer holds
        // after the membership above.
        m["no_system"] = false;
        add(std::move(m));
    }
}

Reply managersList(const Call& call)
{
    json::array admins = panelManagers(call.world);
    // The backend counts the systems itself; only the own system's count is sent, as it does.
    qint64 own = 0;
    // Counts any manager with an entry for the own system, active or not. This has to come before
    // the list is moved into the answer, which leaves admins empty.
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

// Every manager of the staff's list, as the list sends him, with the staff's changes.
json::array panelManagers(World& world)
{
    // Built anew on every call from the users, the table and the staff's changes; nothing is
    // cached. A handler therefore changes a manager by writing to the world, not to the objects
    // returned here, and the next call shows it.
    json::array admins;
    // Every manager passes through here, whichever source he comes from, so deletions and changes
    // apply to world, drawn and generated managers alike. Both are looked up by the id as text.
    const auto add = [&](json::object m) {
        const QString id = QString::fromUtf8(m.at("id").as_string().data(), qsizetype(m.at("id").as_string().size()));
        if (world.deletedManagers.contains(id))
            return;
        const auto changes = world.managerChanges.constFind(id);
        if (changes != world.managerChanges.cend()) {
            // A change replaces the whole top-level field. A nested object such as "systems" must
            // therefore be stored complete, as setStatus does, or the entries left out would
            // vanish.
            for (const auto& field : *changes)
                m[field.key()] = field.value();
        }
        admins.emplace_back(std::move(m));
    };
    for (const User& u : world.users()) {
        if (u.role == u"admin")
            add(worldManagerJson(world, u));
    }
    const QDateTime now = world.now();
    int index = 0;
    for (const DrawnManager& d : kDrawnManagers) {
        // The id follows the row's position, so the third row is 1002. Inserting or reordering
        // rows moves ids, and with them the token numbers and other values derived from an id.
        add(drawnManagerJson(d, 1000 + index, now, index));
        ++index;
    }
    addGeneratedManagers(world.extraManagers, now, add);
    return admins;
}

// The string under the key, or a null QString when it is missing or of another kind. Callers can
// compare the result directly without checking the field first.
QString textIn(const json::object& o, std::string_view key)
{
    const json::value* v = o.if_contains(key);
    return v && v->is_string() ? QString::fromUtf8(v->as_string().data(), qsizetype(v->as_string().size())) : QString();
}

// Takes only a signed 64-bit JSON integer; a missing field, a null, a boolean or a fraction reads
// as 0. For a last sighting that 0 means never seen.
qint64 numberIn(const json::object& o, std::string_view key)
{
    const json::value* v = o.if_contains(key);
    return v && v->is_int64() ? v->as_int64() : 0;
}

// A system without an entry, including a name nobody knows, gives false. "systems" itself must
// exist, since at() throws otherwise; both builders set it.
bool inSystem(const json::object& manager, const QString& system)
{
    const json::object& systems = manager.at("systems").as_object();
    const json::value* m = systems.if_contains(system.toStdString());
    return m && m->is_object() && m->as_object().at("member").as_bool();
}

// The level the backend gives from the last sighting; a manager who never used the app only signed up.
const char* levelOf(qint64 lastSeen, qint64 now)
{
    if (lastSeen <= 0)
        return "signup_only";
    // Whole days of 24 hours, not calendar dates. A sighting 7 days and 23 hours ago still divides
    // to 7 and is "week", 8 days is "month", and 31 is the first "dormant" one.
    const qint64 days = (now - lastSeen) / 86'400;
    return days < 1 ? "today" : days <= 7 ? "week" : days <= 30 ? "month" : "dormant";
}

// Thirty days, oldest first: '2' for work, '1' for an opened app, '0' for nothing; drawn from the id.
QString stripOf(qint64 id, const char* level)
{
    // The number of days without any activity at the newest end of the strip, chosen to agree with
    // the level. "week" clears days 26 to 29 and "month" days 18 to 29, while "dormant" and
    // "signup_only" clear all thirty.
    const int quiet = QLatin1StringView(level) == "today"_L1 ? 0
        : QLatin1StringView(level) == "week"_L1              ? 4
        : QLatin1StringView(level) == "month"_L1             ? 12
                                                             : 30;
    QString strip;
    for (int day = 0; day < 30; ++day) {
        const bool late = day >= 30 - quiet;
        strip.append(late ? u'0' : QChar(u'0' + int((id * 7 + day * 3) % 3)));
    }
    return strip;
}

Reply activityReport(const Call& call)
{
    // No system means the own one. An unknown name is no error: the tabs are still filled, but
    // nobody is a member, so the people stay empty and the levels at 0.
    QString system = call.text(u"system").trimmed();
    if (system.isEmpty())
        system = u"orvex"_s;
    const qint64 now = call.world.now().toSecsSinceEpoch();
    const json::array managers = panelManagers(call.world);
    json::object tabs;
    // The tabs count all three systems whichever one was asked for, since the people below hold
    // only the chosen one.
    for (const char* code : {"orvex", "earthlink", "sas4"}) {
        qint64 members = 0;
        qint64 today = 0;
        for (const json::value& m : managers) {
            if (!inSystem(m.as_object(), QString::fromLatin1(code)))
                continue;
            ++members;
            today += QLatin1StringView(levelOf(numberIn(m.as_object(), "app_last_seen_ts"), now)) == "today"_L1;
        }
        json::object counts;
        counts["members"] = members;
        counts["active_today"] = today;
        tabs[code] = std::move(counts);
    }
    json::array people;
    // Every level starts at 0, so an empty one is still sent. The counting below needs it as well:
    // as_int64() on a key just created by operator[] would find a null and throw.
    json::object levels{{"today", 0}, {"week", 0}, {"month", 0}, {"dormant", 0}, {"signup_only", 0}};
    for (const json::value& v : managers) {
        const json::object& m = v.as_object();
        if (!inSystem(m, system))
            continue;
        const qint64 id = textIn(m, "id").toLongLong();
        const qint64 seen = numberIn(m, "app_last_seen_ts");
        const char* level = levelOf(seen, now);
        levels[level] = levels[level].as_int64() + 1;
        const QString strip = stripOf(id, level);
        json::object p;
        p["id"] = text(textIn(m, "id"));
        p["name"] = text(textIn(m, "display_name"));
        p["username"] = text(textIn(m, "username"));
        p["status"] = text(textIn(m, "status"));
        p["registered_at"] = numberIn(m, "registered_at");
        // Never seen goes out as null, not as 0. overview tests for an integer here to tell the
        // two apart.
        p["last_seen_at"] = seen > 0 ? json::value(seen) : json::value(nullptr);
        p["last_source"] = id % 4 == 1 ? "web" : "app";
        p["level"] = level;
        p["active_days_30"] = strip.count(u'1') + strip.count(u'2');
        // Sample figures drawn from the id, so they hold still between calls: id 1000 leaves 14
        // when divided by 17, which gives 322 minutes.
        p["minutes_30"] = (id % 17) * 23;
        p["ops_today"] = QLatin1StringView(level) == "today"_L1 ? id % 9 : 0;
        p["ops_30"] = strip.count(u'2') * 4;
        p["ops_ever"] = strip.count(u'2') * 40 + id % 100;
        p["routers"] = numberIn(m, "router_count");
        // In the own system everyone is bound; in the other two only managers with an even id are.
        p["bound"] = system == u"orvex" || id % 2 == 0;
        p["app_version"] = text(textIn(m, "app_version"));
        p["app_outdated"] = id % 5 == 2;
        p["strip"] = text(strip);
        p["app_platform"] = text(textIn(m, "app_platform"));
        people.emplace_back(std::move(p));
    }
    json::object summary;
    // Read before people is moved into the answer further down; afterwards the size would be lost.
    summary["managers"] = qint64(people.size());
    summary["levels"] = std::move(levels);
    json::array failed;
    // Two fixed entries with times relative to now: one 90 minutes ago, the other 400 seconds
    // short of a full day, so both stay within the last 24 hours.
    failed.emplace_back(json::object{{"name", "alnoor.net"}, {"count", 3}, {"last_at", now - 5'400}});
    failed.emplace_back(json::object{{"name", "unknown_user"}, {"count", 7}, {"last_at", now - 86'000}});
    json::object data;
    data["generated_at"] = now;
    data["system"] = text(system);
    data["tabs"] = std::move(tabs);
    data["summary"] = std::move(summary);
    data["people"] = std::move(people);
    data["failed_logins"] = std::move(failed);
    return Reply::success(std::move(data));
}

// One manager's month, devices, installs and recent work; his revoked devices are gone.
Reply managerDetail(const Call& call, const QString& userId)
{
    const qint64 now = call.world.now().toSecsSinceEpoch();
    // The temporary list lives until the loop ends, so the references into it hold for the whole
    // body, which returns from inside the loop.
    for (const json::value& v : panelManagers(call.world)) {
        const json::object& m = v.as_object();
        if (textIn(m, "id") != userId)
            continue;
        const qint64 id = userId.toLongLong();
        // The same id and level as in activityReport, hence the same strip, so the month shown
        // here agrees with the manager's line in the report.
        const QString strip = stripOf(id, levelOf(numberIn(m, "app_last_seen_ts"), now));
        json::array days;
        const QDate today = QDateTime::fromSecsSinceEpoch(now).date();
        for (int i = 0; i < 30; ++i) {
            const QChar c = strip.at(i);
            json::object day;
            // The strip runs from oldest to newest: i = 0 is 29 days ago and i = 29 is today.
            day["day"] = text(today.addDays(i - 29).toString(Qt::ISODate));
            // An active day gets 5 to 94 minutes. Id 1000 on the first day: 13000 leaves 40 when
            // divided by 90, plus 5 makes 45.
            day["minutes"] = c == u'0' ? 0 : (id * 13 + i * 7) % 90 + 5;
            day["ops"] = c == u'2' ? (id + i) % 6 + 1 : 0;
            days.emplace_back(std::move(day));
        }
        json::array devices;
        const QSet<qint64> revoked = call.world.revokedManagerTokens.value(userId);
        const qint64 count = numberIn(m, "app_devices");
        for (qint64 d = 0; d < count; ++d) {
            // Token numbers are not stored but computed: the second device of id 1002 is 10022.
            // revokeSessions uses the same formula, and the two must stay alike or a revoked
            // device would remain in the list. With at most three devices the numbers of
            // neighbouring ids cannot meet.
            const qint64 token = id * 10 + d + 1;
            if (revoked.contains(token))
                continue;
            json::object device;
            device["id"] = token;
            device["name"] = d == 0 ? "Orvex Pro desktop" : d == 1 ? "Android phone" : "iOS phone";
            device["created_at"] = now - 86'400 * (40 + d * 11);
            device["last_used_at"] = now - 3'600 * (d * 5 + 1);
            devices.emplace_back(std::move(device));
        }
        json::array apps;
        // Goes by the number of devices before revoking, so the install stays listed even when
        // every session has been signed out.
        if (count > 0) {
            apps.emplace_back(
                json::object{{"platform", text(textIn(m, "app_platform"))}, {"version", text(textIn(m, "app_version"))},
                    {"build", text(textIn(m, "app_build"))}, {"updated_at", now - 86'400 * 3}});
        }
        json::array ops;
        const char* types[] = {"pay_month", "extend", "partial_payment", "edit", "activate"};
        // Runs over the five types, or not at all when the strip has no day of work, so that the
        // recent work does not contradict the month above.
        for (int i = 0; i < 5 && strip.count(u'2') > 0; ++i) {
            json::object op;
            op["type"] = types[i];
            op["system"] = "orvex";
            op["subscriber"] = text(u"user%1"_s.arg(100 + i * 7));
            // The first three are payments of 25,000, 20,000 and 15,000; editing and activating
            // carry null instead of an amount.
            op["amount"] = i < 3 ? json::value(25'000 - i * 5'000) : json::value(nullptr);
            op["source"] = i == 1 ? "web" : "app";
            op["actor"] = i == 2 ? "collector" : "";
            op["at"] = now - 3'600 * (i * 6 + 2);
            ops.emplace_back(std::move(op));
        }
        json::array failed;
        if (id % 3 == 0)
            failed.emplace_back(now - 7'200);
        json::object data;
        data["id"] = text(userId);
        data["name"] = text(textIn(m, "display_name"));
        data["username"] = text(textIn(m, "username"));
        data["days"] = std::move(days);
        data["devices"] = std::move(devices);
        data["apps"] = std::move(apps);
        data["recent_ops"] = std::move(ops);
        data["failed_logins"] = std::move(failed);
        return Reply::success(std::move(data));
    }
    // Reached for an unknown id and for a deleted manager too, since panelManagers leaves him out.
    return Reply::notFound(u"Manager not found."_s);
}

// One address with two answers: without user_id the report over everyone, with it that manager's
// detail.
Reply activity(const Call& call)
{
    const QString userId = call.text(u"user_id").trimmed();
    return userId.isEmpty() ? activityReport(call) : managerDetail(call, userId);
}

Reply revokeSessions(const Call& call)
{
    const QString userId = call.text(u"user_id").trimmed();
    const json::value* token = call.request.jsonMember("token_id");
    const bool all = call.text(u"all") == u"1";
    // This check is what allows the token to be dereferenced below: without "all" it is present
    // and an integer. With "all" it may be null, and the loop then does not look at it.
    if (userId.isEmpty() || (!all && !(token && token->is_int64())))
        return Reply::unprocessable(u"Give user_id, and token_id or all."_s);
    for (const json::value& v : panelManagers(call.world)) {
        const json::object& m = v.as_object();
        if (textIn(m, "id") != userId)
            continue;
        // operator[] creates the manager's set on his first revocation, and the reference lets the
        // loop write straight into the world.
        QSet<qint64>& revoked = call.world.revokedManagerTokens[userId];
        const qint64 id = userId.toLongLong();
        qint64 count = 0;
        for (qint64 d = 0; d < numberIn(m, "app_devices"); ++d) {
            const qint64 t = id * 10 + d + 1;
            // A token already revoked is skipped, so the count holds only sessions ended by this
            // call. Repeating the request, or naming a token he does not have, succeeds with 0.
            if (revoked.contains(t) || (!all && t != token->as_int64()))
                continue;
            revoked.insert(t);
            ++count;
        }
        json::object data;
        data["revoked"] = count;
        return Reply::success(std::move(data), u"Signed out."_s);
    }
    return Reply::notFound(u"Manager not found."_s);
}

// The manager the form's "admin_id" names, or none.
std::optional<json::object> namedManager(const Call& call)
{
    // An empty id matches nobody. The result is a copy, as the list it comes from is gone on
    // return, so it shows the manager as he was before the handler's own changes.
    const QString id = call.text(u"admin_id").trimmed();
    for (const json::value& v : panelManagers(call.world)) {
        if (textIn(v.as_object(), "id") == id && !id.isEmpty())
            return v.as_object();
    }
    return std::nullopt;
}

// Sets the account's status and every system he is a member of to it.
void setStatus(World& world, const json::object& manager, const char* status, bool manual, const QString& message)
{
    // Stored under the id as text, the key panelManagers looks up. The entry is created on the
    // first change, and fields changed earlier by other handlers stay in it.
    json::object& changes = world.managerChanges[textIn(manager, "id")];
    changes["status"] = status;
    changes["is_manually_disabled"] = manual;
    changes["inactive_message"] = text(message);
    // Starts from the manager's full set of systems, since the stored field replaces the listed
    // one as a whole. Accounts and panel addresses are carried along and only the status is
    // rewritten.
    json::object systems = manager.at("systems").as_object();
    for (auto& entry : systems) {
        if (entry.value().as_object().at("member").as_bool())
            entry.value().as_object()["status"] = status;
    }
    changes["systems"] = std::move(systems);
}

Reply sendPush(const Call& call)
{
    const std::optional<json::object> m = namedManager(call);
    if (!m)
        return Reply::notFound(u"Manager not found."_s);
    if (call.text(u"push_message").trimmed().isEmpty())
        return Reply::unprocessable(u"Write a message."_s);
    // Checked last, after the manager and the message. Nothing is delivered: the answer just
    // reports the number of his devices as sent.
    if (numberIn(*m, "app_devices") == 0)
        return Reply::unprocessable(u"This manager has not installed the app."_s);
    json::object data;
    data["sent"] = numberIn(*m, "app_devices");
    return Reply::success(std::move(data), u"Sent."_s);
}

Reply setSupport(const Call& call)
{
    const std::optional<json::object> m = namedManager(call);
    if (!m)
        return Reply::notFound(u"Manager not found."_s);
    const QString on = call.text(u"on");
    // Only the two exact values pass, so a missing field is refused and not taken for switching
    // support off.
    if (on != u"1" && on != u"0")
        return Reply::unprocessable(u"on must be 1 or 0."_s);
    call.world.managerChanges[textIn(*m, "id")]["has_support"] = on == u"1";
    json::object data;
    data["has_support"] = on == u"1";
    return Reply::success(std::move(data));
}

Reply deactivate(const Call& call)
{
    const std::optional<json::object> m = namedManager(call);
    if (!m)
        return Reply::notFound(u"Manager not found."_s);
    // A pending manager is refused here as well as an inactive one. The deactivation message may
    // be empty.
    if (textIn(*m, "status") != u"active")
        return Reply::unprocessable(u"Only an active manager can be deactivated."_s);
    setStatus(call.world, *m, "inactive", true, call.text(u"deactivation_message").trimmed());
    return Reply::success({}, u"Deactivated."_s);
}

Reply reactivate(const Call& call)
{
    const std::optional<json::object> m = namedManager(call);
    if (!m)
        return Reply::notFound(u"Manager not found."_s);
    if (textIn(*m, "status") != u"inactive")
        return Reply::unprocessable(u"This manager is not deactivated."_s);
    // Clears the manual flag and the message along with the status. Every system he is a member of
    // turns active with him, so a drawn "Es" manager comes back active in both.
    setStatus(call.world, *m, "active", false, {});
    return Reply::success({}, u"Reactivated."_s);
}

Reply deleteManager(const Call& call)
{
    const std::optional<json::object> m = namedManager(call);
    if (!m)
        return Reply::notFound(u"Manager not found."_s);
    // Only the id is noted; panelManagers then skips him. From there on namedManager no longer
    // finds him, and saveManager no longer counts his username as taken.
    call.world.deletedManagers.insert(textIn(*m, "id"));
    return Reply::success({}, u"Deleted."_s);
}

// Points into the world's own users, so writing through it changes the account itself. A nullptr
// tells the caller that there is no live account and that settings belong among the manager's
// changes.
User* worldUser(World& world, const QString& id)
{
    for (User& u : world.users()) {
        if (QString::number(u.id) == id && u.status != u"deleted")
            return &u;
    }
    return nullptr;
}

// All checks come before the first write, so a refused request leaves the world as it was.
Reply saveManager(const Call& call)
{
    const QString mode = call.text(u"mode");
    const QString username = call.text(u"username").trimmed();
    const QString status = call.text(u"status");
    if (mode != u"add" && mode != u"edit")
        return Reply::unprocessable(u"mode must be add or edit."_s);
    if (username.isEmpty() || call.text(u"display_name").trimmed().isEmpty())
        return Reply::unprocessable(u"The name and the username are required."_s);
    if (status != u"active" && status != u"pending" && status != u"inactive")
        return Reply::unprocessable(u"Unknown status."_s);
    // Two empty passwords match and pass. Editing takes that as keeping the old one, while adding
    // refuses it further down.
    if (call.text(u"password") != call.text(u"confirm_password"))
        return Reply::unprocessable(u"The passwords do not match."_s);
    const std::optional<json::object> edited = mode == u"edit" ? namedManager(call) : std::nullopt;
    if (mode == u"edit" && !edited)
        return Reply::notFound(u"Manager not found."_s);
    for (const json::value& v : panelManagers(call.world)) {
        const json::object& m = v.as_object();
        // Letter case does not make a name different. The edited manager is left out by his id,
        // otherwise saving him without a new username would clash with himself.
        if (textIn(m, "username").compare(username, Qt::CaseInsensitive) == 0
            && (!edited || textIn(m, "id") != textIn(*edited, "id")))
            return Reply::failure(409, u"This username is taken."_s);
    }
    if (mode == u"add") {
        if (call.text(u"password").isEmpty())
            return Reply::unprocessable(u"A new manager needs a password."_s);
        User u;
        u.username = username;
        u.password = call.text(u"password");
        u.displayName = call.text(u"display_name").trimmed();
        u.role = u"admin"_s;
        u.status = status;
        u.phone = call.text(u"wa_phone").trimmed();
        u.email = call.text(u"email").trimmed();
        // The id is known only once the world has taken the account in, so it is read from the
        // stored user that addUser returns and not from the one moved away.
        User& added = call.world.addUser(std::move(u));
        json::object data;
        data["id"] = text(QString::number(added.id));
        return Reply::success(std::move(data), u"Manager added."_s);
    }
    const QString id = textIn(*edited, "id");
    // A manager with an account gets the new values there too, not only in the list. The others
    // have just the changes below.
    if (User* u = worldUser(call.world, id)) {
        u->username = username;
        u->displayName = call.text(u"display_name").trimmed();
        u->status = status;
        u->phone = call.text(u"wa_phone").trimmed();
        u->email = call.text(u"email").trimmed();
        if (!call.text(u"password").isEmpty())
            u->password = call.text(u"password");
    }
    // Written for world managers as well: a change stored earlier covers the account's own value
    // in panelManagers, so updating the account alone would leave the old name in the list. The
    // price note and the encryption flag are kept nowhere else.
    json::object& changes = call.world.managerChanges[id];
    changes["username"] = text(username);
    changes["display_name"] = text(call.text(u"display_name").trimmed());
    changes["wa_phone"] = text(call.text(u"wa_phone").trimmed());
    changes["email"] = text(call.text(u"email").trimmed());
    changes["price_note"] = text(call.text(u"price_note").trimmed());
    changes["status"] = text(status);
    changes["disable_encryption"] = call.text(u"disable_encryption") == u"1";
    json::object data;
    data["id"] = text(id);
    return Reply::success(std::move(data), u"Manager saved."_s);
}

// A manager's collectors. The world's managers keep theirs as accounts that can sign in; the
// drawn ones as accounts without a manager to sign in under, and their settings among the changes.
json::object collectorsData(World& world, const QString& id)
{
    const qint64 owner = id.toLongLong();
    json::array list;
    for (const User& u : world.users()) {
        // Deleted collectors stay among the users with that status, so they must be filtered out
        // here. The limit check in managerCollectorsOp counts this list, which is why deleting one
        // frees a place.
        if (u.isCollector() && u.ownerId == owner && u.status != u"deleted")
            list.emplace_back(collectorJson(world, u));
    }
    bool enabled = false;
    qint64 limit = 0;
    if (const User* manager = worldUser(world, id)) {
        enabled = manager->collectorsEnabled;
        limit = manager->collectorsLimit;
    } else if (const auto changes = world.managerChanges.constFind(id); changes != world.managerChanges.cend()) {
        // Neither key exists until the staff configure this manager, and he then reads as not
        // enabled with a limit of 0.
        const json::value* e = changes->if_contains("collectors_enabled");
        enabled = e && e->is_bool() && e->as_bool();
        limit = numberIn(*changes, "collectors_limit");
    }
    json::object data;
    data["enabled"] = enabled;
    data["limit"] = limit;
    data["collectors"] = std::move(list);
    data["pending_count"] = 0;
    return data;
}

// Answers the reading route and each successful operation alike, reading the world again so that
// the reply already holds the change.
Reply collectorsOverview(World& world, const QString& id)
{
    return Reply::success(collectorsData(world, id));
}

Reply managerCollectors(const Call& call)
{
    const std::optional<json::object> m = namedManager(call);
    if (!m)
        return Reply::notFound(u"Manager not found."_s);
    return collectorsOverview(call.world, textIn(*m, "id"));
}

Reply managerCollectorsOp(const Call& call)
{
    const std::optional<json::object> m = namedManager(call);
    if (!m)
        return Reply::notFound(u"Manager not found."_s);
    const QString id = textIn(*m, "id");
    const QString op = call.text(u"op");
    if (op == u"config") {
        bool ok = false;
        const qint64 limit = call.text(u"limit").toLongLong(&ok);
        // An empty or non-numeric limit fails the conversion and is refused like one out of range;
        // 0 and 50 themselves are allowed.
        if (!ok || limit < 0 || limit > 50)
            return Reply::unprocessable(u"The limit is 0 to 50."_s);
        const bool enabled = call.text(u"enabled") == u"1";
        if (User* manager = worldUser(call.world, id)) {
            manager->collectorsEnabled = enabled;
            manager->collectorsLimit = int(limit);
        } else {
            // Written to the place collectorsData reads for a manager without an account. The
            // limit stays a 64-bit integer and the flag a boolean, since other kinds would read
            // back as 0 and false.
            call.world.managerChanges[id]["collectors_enabled"] = enabled;
            call.world.managerChanges[id]["collectors_limit"] = limit;
        }
        return collectorsOverview(call.world, id);
    }
    if (op == u"create") {
        const QString username = call.text(u"username").trimmed();
        if (username.isEmpty() || call.text(u"password").isEmpty())
            return Reply::unprocessable(u"The collector needs a username and a password."_s);
        // Compares with every account of the world that is not deleted, of any role and whatever
        // the letter case. A deleted account's name can be used again.
        for (const User& u : call.world.users()) {
            if (u.username.compare(username, Qt::CaseInsensitive) == 0 && u.status != u"deleted")
                return Reply::failure(409, u"This username is taken."_s);
        }
        const json::object overview = collectorsData(call.world, id);
        if (!overview.at("enabled").as_bool())
            return Reply::unprocessable(u"Collectors are not allowed for this manager."_s);
        // With a limit of 2 and two collectors the third is refused; a limit of 0 refuses the
        // first one.
        if (qint64(overview.at("collectors").as_array().size()) >= overview.at("limit").as_int64())
            return Reply::unprocessable(u"The collectors' limit is reached."_s);
        User c;
        c.username = username;
        c.password = call.text(u"password");
        c.displayName = call.text(u"display_name").trimmed();
        c.phone = call.text(u"phone").trimmed();
        c.role = u"collector"_s;
        c.ownerId = id.toLongLong();
        // The new collector gets the same set of permissions as the first collector who has any,
        // with each one turned off. If there is none to copy from, his set stays as User creates
        // it.
        for (const User& u : call.world.users()) {
            if (u.isCollector() && !u.permissions.isEmpty()) {
                c.permissions = u.permissions;
                for (Permission& p : c.permissions)
                    p.granted = false;
                break;
            }
        }
        call.world.addUser(std::move(c));
        return collectorsOverview(call.world, id);
    }
    if (op == u"delete") {
        const QString collectorId = call.text(u"collector_id");
        for (User& u : call.world.users()) {
            // The owner is compared too, so a collector of another manager is answered as not
            // found. An already deleted one is as well.
            if (u.isCollector() && QString::number(u.id) == collectorId && QString::number(u.ownerId) == id
                && u.status != u"deleted") {
                // The account is marked and not erased, and its token goes off in the same step.
                // Code that walks the users has to test for this status.
                u.status = u"deleted"_s;
                u.tokenLive = false;
                return collectorsOverview(call.world, id);
            }
        }
        return Reply::notFound(u"Collector not found."_s);
    }
    return Reply::unprocessable(u"Unknown op: "_s + op);
}

// The panel's counters, from the own system's report.
Reply overview(const Call& call)
{
    const Reply report = activityReport(call);
    // References into the report's body, so the report has to stay a named local for as long as
    // they are used.
    const json::object& data = report.body.at("data").as_object();
    const qint64 now = data.at("generated_at").as_int64();
    qint64 yesterday = 0;
    qint64 week = 0;
    qint64 new7 = 0;
    for (const json::value& v : data.at("people").as_array()) {
        const json::object& p = v.as_object();
        const qint64 seen = p.at("last_seen_at").is_int64() ? p.at("last_seen_at").as_int64() : 0;
        // The -1 keeps a manager who was never seen out of both counts below; a 0 would place him
        // among those active this week.
        const qint64 days = seen > 0 ? (now - seen) / 86'400 : -1;
        // Yesterday means 24 to 48 hours ago, and the week covers 0 to 6 full days, today
        // included. Someone seen 30 hours ago is in both.
        yesterday += days == 1;
        week += days >= 0 && days < 7;
        new7 += now - numberIn(p, "registered_at") < 7 * 86'400;
    }
    const json::object& levels = data.at("summary").as_object().at("levels").as_object();
    json::object activity;
    activity["active_today"] = levels.at("today");
    activity["active_yesterday"] = yesterday;
    activity["active_7"] = week;
    activity["new_7"] = new7;
    activity["levels"] = json::object{{"signup_only", levels.at("signup_only")}};
    json::object out;
    out["activity"] = std::move(activity);
    return Reply::success(std::move(out));
}

} // namespace

// Gives code outside this file's unnamed namespace the same list, with the staff's deletions and
// changes already applied.
json::array staffManagers(World& world)
{
    return panelManagers(world);
}

// Every route asks for staff access, as the handlers do not check the caller themselves. The
// collectors' address is registered twice, reading by GET and operations by POST. revokeSessions
// takes its token from a JSON member, so it is registered with postJson.
void addAdminRoutes(Routes& routes)
{
    routes.get(u"orvex-api/admin/overview.php"_s, Access::staff, overview);
    routes.post(u"orvex-api/admin/save.php"_s, Access::staff, saveManager);
    routes.get(u"orvex-api/admin/collectors.php"_s, Access::staff, managerCollectors);
    routes.postJson(u"orvex-api/admin/collectors.php"_s, Access::staff, managerCollectorsOp);
    routes.post(u"orvex-api/admin/send_push.php"_s, Access::staff, sendPush);
    routes.post(u"orvex-api/admin/support.php"_s, Access::staff, setSupport);
    routes.post(u"orvex-api/admin/deactivate.php"_s, Access::staff, deactivate);
    routes.post(u"orvex-api/admin/reactivate.php"_s, Access::staff, reactivate);
    routes.post(u"orvex-api/admin/delete.php"_s, Access::staff, deleteManager);
    routes.get(u"orvex-api/admin/activity.php"_s, Access::staff, activity);
    routes.postJson(u"orvex-api/admin/activity_revoke.php"_s, Access::staff, revokeSessions);
    routes.get(u"orvex-api/admin/list.php"_s, Access::staff, managersList);
}

} // namespace orvex::sample
