// Announcements, admin/announcements: the managers' board of a system and their dismissal, and the
// staff's forms over the same world (the list with counts by status, the reach of a targeting, the
// managers that may be picked, a card's actions and the editor's save).

#include "sample_backend/routes.h"
#include "sample_backend/wire.h"

using namespace Qt::StringLiterals;

namespace orvex::sample {

namespace {

// Tries the form with seconds, then the one without, then ISO. An empty and an unreadable text
// both give nullopt, so callers treat a mistyped date as if none had been given.
std::optional<QDateTime> announcementTime(const QString& text)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return std::nullopt;
    for (const QString& format : {u"yyyy-MM-dd HH:mm:ss"_s, u"yyyy-MM-dd HH:mm"_s}) {
        const QDateTime time = QDateTime::fromString(t, format);
        if (time.isValid())
            return time;
    }
    const QDateTime iso = QDateTime::fromString(t, Qt::ISODate);
    return iso.isValid() ? std::optional(iso) : std::nullopt;
}

// The announcements are seeded around the world's day: a world seeded for another day than its
// clock's (tests may fix the day alone) reckons their states on that day, at the clock's time.
QDateTime announcementNow(World& world)
{
    // States and stamps in this code both take their time from here, so an announcement stamped
    // now is judged on the same day. With the clock at 14:20 and another day seeded, the result is
    // the seeded day at 14:20.
    const QDateTime now = world.now();
    return now.date() == world.today() ? now : QDateTime(world.today(), now.time());
}

// The state follows the pause and the dates, as the backend reckons it.
QString statusOf(const Announcement& a, const QDateTime& now)
{
    // The order matters: a paused announcement stays "paused" even after its end has passed. At
    // the exact moment of its end an announcement is already ended, and at the exact moment of its
    // start it is already live.
    if (a.paused)
        return u"paused"_s;
    const std::optional<QDateTime> end = announcementTime(a.endsAt);
    if (end && *end <= now)
        return u"ended"_s;
    const std::optional<QDateTime> start = announcementTime(a.startsAt);
    if (start && *start > now)
        return u"scheduled"_s;
    return u"live"_s;
}

// A missing key or a value of another kind gives an empty text, so callers need not check the
// record first.
QString textOfJson(const json::object& o, std::string_view key)
{
    const json::value* v = o.if_contains(key);
    return v && v->is_string() ? QString::fromUtf8(v->as_string().data(), qsizetype(v->as_string().size())) : QString();
}

// Accepts true or the number 1. A missing key, and any other value such as the text "1", counts as
// no support.
bool supportOf(const json::object& manager)
{
    const json::value* v = manager.if_contains("has_support");
    return v && ((v->is_bool() && v->as_bool()) || (v->is_int64() && v->as_int64() == 1));
}

// The systems are the keys of an object, and a key is listed when its value has "member" set to
// true. A member entry has to be a boolean, as as_bool accepts nothing else.
QStringList systemsOf(const json::object& manager)
{
    QStringList out;
    const json::value* systems = manager.if_contains("systems");
    if (!systems || !systems->is_object())
        return out;
    for (const auto& m : systems->as_object()) {
        if (m.value().is_object() && m.value().as_object().contains("member")
            && m.value().as_object().at("member").as_bool())
            out.append(QString::fromUtf8(m.key().data(), qsizetype(m.key().size())));
    }
    return out;
}

// Two conditions in turn: the manager must be a member of at least one of the systems, and then
// the audience narrows the choice. An empty list of systems reaches nobody; an audience other than
// the three tested lets every member through.
bool reaches(const json::object& manager, const QStringList& systems, const QString& audience, const QStringList& ids)
{
    bool uses = false;
    for (const QString& s : systemsOf(manager))
        uses = uses || systems.contains(s);
    if (!uses)
        return false;
    if (audience == u"support")
        return supportOf(manager);
    if (audience == u"no_support")
        return !supportOf(manager);
    if (audience == u"selected")
        return ids.contains(textOfJson(manager, "id"));
    return true;
}

// Counts managers, not memberships: one who uses two of the systems adds 1.
int reachOf(World& world, const QStringList& systems, const QString& audience, const QStringList& ids)
{
    int n = 0;
    for (const json::value& m : staffManagers(world))
        n += reaches(m.as_object(), systems, audience, ids) ? 1 : 0;
    return n;
}

// Parts are trimmed and blank ones dropped, so "a, ,b" gives a and b, and an empty text gives an
// empty list. Repeated entries are kept.
QStringList listField(const QString& text)
{
    QStringList out;
    for (const QString& part : text.split(u','))
        if (!part.trimmed().isEmpty())
            out.append(part.trimmed());
    return out;
}

json::array textArray(const QStringList& list)
{
    json::array out;
    for (const QString& t : list)
        out.emplace_back(text(t));
    return out;
}

// How a manager's board sends it.
json::object boardJson(const Announcement& a)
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

// How the staff's forms send it.
json::object staffJson(World& world, const Announcement& a)
{
    // Starts from the board's form and adds the staff's fields, so a field added to boardJson
    // appears in both.
    json::object o = boardJson(a);
    o["systems"] = textArray(a.systems);
    o["audience"] = text(a.audience);
    o["admin_ids"] = text(a.adminIds.join(u','));
    json::array admins;
    // Names are looked up for a hand-picked audience alone. An id that no longer belongs to a
    // manager is missing from admins but still stands in admin_ids.
    if (a.audience == u"selected") {
        for (const json::value& m : staffManagers(world)) {
            const QString id = textOfJson(m.as_object(), "id");
            if (!a.adminIds.contains(id))
                continue;
            json::object picked;
            picked["id"] = text(id);
            picked["name"] = text(textOfJson(m.as_object(), "display_name"));
            admins.emplace_back(std::move(picked));
        }
    }
    o["admins"] = std::move(admins);
    o["push"] = a.push ? 1 : 0;
    o["push_sent_at"] = a.pushSentAt.isEmpty() ? json::value(nullptr) : text(a.pushSentAt);
    o["push_count"] = a.pushCount;
    // A negative number means no push has been counted, and the key is then left out instead of
    // sent as 0, which would mean a push that reached nobody.
    if (a.pushDevices >= 0)
        o["push_devices"] = a.pushDevices;
    o["paused"] = a.paused ? 1 : 0;
    // The status is worked out for each answer and not stored, so it changes with the clock
    // without anyone saving the announcement.
    o["status"] = text(statusOf(a, announcementNow(world)));
    json::object stats;
    stats["targets"] = reachOf(world, a.systems, a.audience, a.adminIds);
    stats["seen"] = qint64(a.seenBy.size());
    stats["dismissed"] = qint64(a.dismissedBy.size());
    o["stats"] = std::move(stats);
    o["created_at"] = text(a.createdAt);
    o["updated_at"] = text(a.updatedAt);
    return o;
}

bool isStaff(const Call& call)
{
    return call.user && call.user->role == u"super_admin";
}

// Whether the signed-in manager is among those an announcement reaches.
bool addressedTo(World& world, const Announcement& a, const User& user)
{
    // An audience of "all" is settled without looking at systems, as boardOf has already matched
    // the board's own. The other audiences go through reaches(), which also asks for membership.
    // Ids are compared as text because the manager records hold them so; a user without a record
    // is not addressed.
    if (a.audience == u"all")
        return true;
    for (const json::value& m : staffManagers(world)) {
        if (textOfJson(m.as_object(), "id") == QString::number(user.id))
            return reaches(m.as_object(), a.systems, a.audience, a.adminIds);
    }
    return false;
}

Reply boardOf(const Call& call, QString system)
{
    if (system.isEmpty())
        system = u"orvex"_s;
    json::array items;
    for (Announcement& a : call.world.announcements()) {
        // Four conditions must hold: the announcement is for this system, this user has not
        // dismissed it, it is live now, and its audience includes him.
        if (!a.systems.contains(system) || a.dismissedBy.contains(call.user->id)
            || statusOf(a, announcementNow(call.world)) != u"live" || !addressedTo(call.world, a, *call.user))
            continue;
        // Being listed is what marks an announcement as seen, so reading the board changes the
        // world. The staff's "seen" figure is the size of this set.
        a.seenBy.insert(call.user->id);
        items.emplace_back(boardJson(a));
    }
    json::object data;
    data["items"] = std::move(items);
    return Reply::success(std::move(data));
}

Reply readAnnouncements(const Call& call)
{
    // With none of the three flags the request is for the board, which any signed-in user may
    // read; the staff check comes after that. If several are set, count wins over admins and
    // admins over manage.
    const bool manage = call.text(u"manage") == u"1";
    const bool count = call.text(u"count") == u"1";
    const bool admins = call.text(u"admins") == u"1";
    if (!manage && !count && !admins)
        return boardOf(call, call.text(u"system").trimmed());
    if (!isStaff(call))
        return Reply::forbidden(u"Staff only."_s);
    json::object data;
    if (count) {
        data["targets"] = reachOf(call.world, listField(call.text(u"systems")), call.text(u"audience").trimmed(),
            listField(call.text(u"admin_ids")));
    } else if (admins) {
        json::array list;
        for (const json::value& m : staffManagers(call.world)) {
            const json::object& manager = m.as_object();
            json::object o;
            o["id"] = text(textOfJson(manager, "id"));
            o["username"] = text(textOfJson(manager, "username"));
            o["name"] = text(textOfJson(manager, "display_name"));
            o["has_support"] = supportOf(manager);
            o["systems"] = textArray(systemsOf(manager));
            list.emplace_back(std::move(o));
        }
        data["admins"] = std::move(list);
    } else {
        json::array items;
        json::object counts;
        // Pointers are sorted rather than the announcements, so the world's own order stays. They
        // hold because nothing is added or removed while they are in use.
        QList<const Announcement*> order;
        for (const Announcement& a : call.world.announcements())
            order.append(&a);
        // Newest first, as the backend lists them.
        std::stable_sort(order.begin(), order.end(), [](const auto* x, const auto* y) { return x->id > y->id; });
        for (const Announcement* a : order) {
            items.emplace_back(staffJson(call.world, *a));
            const std::string status = statusOf(*a, announcementNow(call.world)).toStdString();
            // Reading a missing key with [] would insert a null that as_int64 rejects, hence the
            // contains test. The right side is evaluated before the assignment's own [] creates
            // the key. Statuses that do not occur get no entry.
            counts[status] = (counts.contains(status) ? counts[status].as_int64() : 0) + 1;
        }
        data["items"] = std::move(items);
        data["counts"] = std::move(counts);
    }
    return Reply::success(std::move(data));
}

// The pointer leads into the world's list and holds until an announcement is added or removed.
Announcement* findAnnouncement(World& world, qint64 id)
{
    for (Announcement& a : world.announcements())
        if (a.id == id)
            return &a;
    return nullptr;
}

// Records a push and sends nothing. The device figure is the number of managers reached at this
// moment, one each. Callers make sure the announcement is live first.
void pushOut(World& world, Announcement& a)
{
    a.pushSentAt = stamp(announcementNow(world));
    ++a.pushCount;
    a.pushDevices = reachOf(world, a.systems, a.audience, a.adminIds);
}

// Creates without an id and edits with one. The message and systems are checked before an id is
// drawn or a field is touched, so a refused save changes nothing.
Reply saveAnnouncement(const Call& call)
{
    World& world = call.world;
    const QString message = call.text(u"message").trimmed();
    const QStringList systems = listField(call.text(u"systems"));
    if (message.isEmpty())
        return Reply::unprocessable(u"The message is empty."_s);
    if (systems.isEmpty())
        return Reply::unprocessable(u"Pick at least one system."_s);
    const QString idText = call.text(u"id").trimmed();
    Announcement fresh;
    // The pointer leads to the local object or to the stored one, so the assignments below serve
    // both cases. A new announcement enters the list once its fields are filled.
    Announcement* a = &fresh;
    if (!idText.isEmpty()) {
        a = findAnnouncement(world, idText.toLongLong());
        if (!a)
            return Reply::notFound(u"Announcement not found."_s);
        // An edit raises the version but leaves seenBy and dismissedBy alone, so a manager who
        // dismissed the announcement does not get it back on his board.
        ++a->version;
    } else {
        fresh.id = world.nextId("announcement");
        fresh.createdAt = stamp(announcementNow(world));
    }
    a->title = call.text(u"title").trimmed();
    a->message = message;
    a->type = call.text(u"type").trimmed().isEmpty() ? u"info"_s : call.text(u"type").trimmed();
    a->systems = systems;
    a->audience = call.text(u"audience").trimmed().isEmpty() ? u"all"_s : call.text(u"audience").trimmed();
    // Moving from "selected" to another audience drops the picked ids, so they do not come back
    // when the audience is changed again.
    a->adminIds = a->audience == u"selected" ? listField(call.text(u"admin_ids")) : QStringList();
    const std::optional<QDateTime> start = announcementTime(call.text(u"starts_at"));
    // An empty start means now, for a new one and for one that had not started yet.
    if (start)
        a->startsAt = stamp(*start);
    else if (a->startsAt.isEmpty() || statusOf(*a, announcementNow(world)) == u"scheduled")
        a->startsAt = stamp(announcementNow(world));
    // An explicit end wins over a duration, and with neither the announcement runs on without an
    // end. The duration counts from the start settled above, not from now: a start at 08:00
    // tomorrow with 24 hours ends at 08:00 the day after.
    const std::optional<QDateTime> end = announcementTime(call.text(u"ends_at"));
    const int hours = call.text(u"duration_hours").trimmed().toInt();
    if (end)
        a->endsAt = stamp(*end);
    else if (hours > 0)
        a->endsAt = stamp(announcementTime(a->startsAt).value_or(announcementNow(world)).addSecs(qint64(hours) * 3600));
    else
        a->endsAt.clear();
    // An absent field has a different meaning from flag to flag: pinned and paused are then off,
    // dismissible and push are on.
    a->pinned = call.text(u"pinned") == u"1";
    a->dismissible = call.text(u"dismissible") != u"0";
    a->push = call.text(u"push") != u"0";
    a->paused = call.text(u"paused") == u"1";
    a->updatedAt = stamp(announcementNow(world));
    // The list holds a copy, so the pointer must move to it. Otherwise the push below would be
    // recorded on the local object and lost.
    if (a == &fresh)
        a = &world.announcements().emplace_back(fresh);
    const QString status = statusOf(*a, announcementNow(world));
    // The first push goes out once, when a save finds the announcement live. A scheduled or paused
    // one is not pushed by this save. repush=1 sends again, even with the push flag off, but also
    // needs a live one.
    if ((a->push && a->pushSentAt.isEmpty() && status == u"live")
        || (call.text(u"repush") == u"1" && status == u"live"))
        pushOut(world, *a);
    json::object data;
    data["item"] = staffJson(world, *a);
    return Reply::success(std::move(data), u"Saved."_s);
}

Reply actOnAnnouncement(const Call& call)
{
    const QString action = call.text(u"action").trimmed();
    bool ok = false;
    const qint64 id = call.text(u"id").trimmed().toLongLong(&ok);
    // Dismissing comes before the staff check because it is open to every signed-in user. It is
    // stored by user id, so the announcement leaves that user's board and stays on the others'.
    if (action == u"dismiss") {
        Announcement* a = ok ? findAnnouncement(call.world, id) : nullptr;
        if (!a)
            return Reply::notFound(u"Announcement not found."_s);
        if (!a->dismissible)
            return Reply::unprocessable(u"This announcement cannot be dismissed."_s);
        a->dismissedBy.insert(call.user->id);
        return Reply::success({}, u"Dismissed."_s);
    }
    if (!isStaff(call))
        return Reply::forbidden(u"Staff only."_s);
    if (action == u"save")
        return saveAnnouncement(call);
    // The action is checked before the id, so an unknown action is named as such even when the id
    // is bad as well.
    static const QStringList kActions{u"pause"_s, u"resume"_s, u"end"_s, u"delete"_s, u"duplicate"_s, u"push"_s};
    if (!kActions.contains(action))
        return Reply::unprocessable(u"Unknown action: "_s + action);
    World& world = call.world;
    Announcement* a = ok ? findAnnouncement(world, id) : nullptr;
    if (!a)
        return Reply::notFound(u"Announcement not found."_s);
    // Taken before anything changes: pause, resume and push are judged by the state the
    // announcement had when the request came.
    const QString status = statusOf(*a, announcementNow(world));
    if (action == u"delete") {
        // After this the pointer no longer leads to the announcement, so the branch returns at
        // once and sends no item.
        world.announcements().removeIf([id](const Announcement& x) { return x.id == id; });
        return Reply::success({}, u"Deleted."_s);
    }
    if (action == u"duplicate") {
        // The copy is made before the list grows, since growing it can move the elements and leave
        // the pointer behind.
        Announcement copy = *a;
        copy.id = world.nextId("announcement");
        copy.version = 1;
        // The copy starts paused, so no board shows it until it is resumed. The push record, the
        // readers and the dismissals are cleared because they belong to the original; -1 makes
        // staffJson leave the device count out.
        copy.paused = true;
        copy.pushSentAt.clear();
        copy.pushCount = 0;
        copy.pushDevices = -1;
        copy.seenBy.clear();
        copy.dismissedBy.clear();
        copy.createdAt = stamp(announcementNow(world));
        copy.updatedAt = copy.createdAt;
        // From here the pointer means the copy, so the shared ending below stamps and returns the
        // new announcement and not its source.
        a = &world.announcements().emplace_back(copy);
    } else if (action == u"pause") {
        if (status != u"live" && status != u"scheduled")
            return Reply::unprocessable(u"Only a live or scheduled announcement can be paused."_s);
        a->paused = true;
    } else if (action == u"resume") {
        a->paused = false;
        // Resuming one that ended puts it back without an end.
        if (status == u"ended")
            a->endsAt.clear();
    } else if (action == u"end") {
        // The pause has to be lifted, since statusOf tests it first and would go on answering
        // "paused" in spite of the end.
        a->paused = false;
        a->endsAt = stamp(announcementNow(world));
    } else if (action == u"push") {
        if (status != u"live")
            return Reply::unprocessable(u"Only a live announcement can be pushed."_s);
        pushOut(world, *a);
    }
    // Shared ending of all actions but delete. The version stays as it is; for an existing
    // announcement only a save raises it.
    a->updatedAt = stamp(announcementNow(world));
    json::object data;
    data["item"] = staffJson(world, *a);
    return Reply::success(std::move(data), u"Done."_s);
}

} // namespace

void addAnnouncementRoutes(Routes& routes)
{
    // Both routes are open to every signed-in user because the board and the dismissal share them
    // with the staff's forms. The handlers make the staff check themselves, so a new staff action
    // has to be placed after it.
    routes.get(u"orvex-api/admin/announcements.php"_s, Access::signedIn, readAnnouncements);
    routes.post(u"orvex-api/admin/announcements.php"_s, Access::signedIn, actOnAnnouncement);
}

} // namespace orvex::sample
