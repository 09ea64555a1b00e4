/*
 * Reads the announcement JSON of the staff's board into value types and turns an edited
 * announcement back into form fields. The fromJson readers take one member at a time, so a reply
 * with some members left out still gives a whole object, with fallbacks in the gaps. Start and end
 * times stay in the items as the backend's text; parseAnnouncementDate and formatAnnouncementDate
 * convert between that text and local QDateTime values for labels and saving.
 */
#include "app/admin/admin_announcement.h"

#include "app/base/json_read.h"

using namespace Qt::StringLiterals;

namespace orvex {

// The list ["a", "", " b"] gives "a" and " b", while the text "a, ,b" gives "a" and "b".
QStringList jsonStringList(const JsonValue* v)
{
    QStringList out;
    if (v && v->is_array()) {
        for (const JsonValue& e : v->get_array()) {
            const QString text = textOf(&e);
            if (!text.isEmpty())
                out.append(text);
        }
        // Returns even when nothing was kept, so a list never reaches the split below and an
        // element containing a comma stays whole.
        return out;
    }
    for (const QString& part : textOf(v).split(u',')) {
        const QString trimmed = part.trimmed();
        if (!trimmed.isEmpty())
            out.append(trimmed);
    }
    return out;
}

namespace {

// Absent or null reads as true, anything else by the flag rule.
bool trueUnlessGiven(const JsonValue* v)
{
    return (!v || v->is_null()) ? true : isTrueLike(v);
}

} // namespace

AnnouncementTargetStats AnnouncementTargetStats::fromJson(const JsonObject& j)
{
    // Filled by position: the order must follow the struct's fields. All three are qint64, so a
    // swap would still compile.
    return {intFromWholeOrText(member(j, "targets")), intFromWholeOrText(member(j, "seen")),
        intFromWholeOrText(member(j, "dismissed"))};
}

AdminAnnouncementItem AdminAnnouncementItem::fromJson(const JsonObject& j)
{
    AdminAnnouncementItem a;
    a.id = intFromWholeOrText(member(j, "id"));
    a.title = textOf(member(j, "title"));
    a.message = textOf(member(j, "message"));
    a.type = textOr(member(j, "type"), u"info"_s);
    a.systems = jsonStringList(member(j, "systems"));
    a.audience = textOr(member(j, "audience"), u"all"_s);
    a.adminIds = jsonStringList(member(j, "admin_ids"));
    // Adds names to the picked managers, independently of admin_ids above. Entries that are not
    // objects are skipped.
    if (const JsonArray* admins = arrayIfAny(j, "admins")) {
        for (const JsonValue& e : *admins) {
            if (e.is_object())
                a.pickedManagers.append({textOf(member(e.get_object(), "id")), textOf(member(e.get_object(), "name"))});
        }
    }
    a.startsAt = textOf(member(j, "starts_at"));
    a.endsAt = textOf(member(j, "ends_at"));
    a.pinned = isTrueLike(member(j, "pinned"));
    // These two stay on when the reply leaves them out, matching the struct's initial values.
    a.dismissible = trueUnlessGiven(member(j, "dismissible"));
    a.push = trueUnlessGiven(member(j, "push"));
    a.pushSentAt = textOf(member(j, "push_sent_at"));
    a.pushCount = intFromWholeOrText(member(j, "push_count"));
    a.version = intFromWholeOrText(member(j, "version"));
    a.status = textOr(member(j, "status"), u"live"_s);
    if (const JsonObject* stats = objectIfAny(j, "stats"))
        a.stats = AnnouncementTargetStats::fromJson(*stats);
    // Keeps "not reported" apart from zero: absent or null leaves the optional empty, while 0 is
    // stored as 0.
    const JsonValue* devices = member(j, "push_devices");
    if (devices && !devices->is_null())
        a.pushDevices = intFromWholeOrText(devices);
    return a;
}

Announcement AdminAnnouncementItem::asAnnouncement() const
{
    Announcement a;
    a.id = id;
    a.title = title;
    a.message = message;
    a.type = type;
    a.pinned = pinned;
    a.dismissible = dismissible;
    a.version = version;
    return a;
}

AdminAnnouncementsPage AdminAnnouncementsPage::fromJson(const JsonObject& data)
{
    AdminAnnouncementsPage page;
    page.items = readObjectList<AdminAnnouncementItem>(arrayIfAny(data, "items"), &AdminAnnouncementItem::fromJson);
    // The keys are taken as sent, so a status the backend leaves out has no entry rather than a
    // zero one.
    if (const JsonObject* counts = objectIfAny(data, "counts")) {
        for (const auto& m : *counts)
            page.counts.insert(toQString(m.key()), intFromWholeOrText(&m.value()));
    }
    return page;
}

AnnouncementTarget AnnouncementTarget::fromJson(const JsonObject& j)
{
    // By position again: id, username and name are all texts, so their order here must match the
    // struct.
    return {textOf(member(j, "id")), textOf(member(j, "username")), textOf(member(j, "name")),
        isTrueLike(member(j, "has_support")), jsonStringList(member(j, "systems"))};
}

std::optional<QDateTime> parseAnnouncementDate(const QString& text)
{
    QString t = text.trimmed();
    if (t.isEmpty())
        return std::nullopt;
    // "2025-03-07 09:05" becomes "2025-03-07T09:05". The size check comes first because at(10)
    // needs an eleventh character.
    if (t.size() > 10 && t.at(10) == u' ')
        t[10] = u'T';
    QDateTime time = QDateTime::fromString(t, Qt::ISODateWithMs);
    // A bare date means the start of that local day. startOfDay gives the first moment that
    // exists, even where a clock change skips midnight.
    if (!time.isValid() && t.size() == 10) {
        const QDate day = QDate::fromString(t, Qt::ISODate);
        if (day.isValid())
            time = day.startOfDay();
    }
    if (!time.isValid())
        return std::nullopt;
    // A time with a zone moves to local time: "2025-03-07T06:05Z" becomes 09:05 at UTC+3.
    return time.toLocalTime();
}

QString formatAnnouncementDate(const QDateTime& time)
{
    return time.toLocalTime().toString(u"yyyy-MM-dd HH:mm"_s);
}

QString announcementDateLabel(const QString& stored)
{
    const std::optional<QDateTime> time = parseAnnouncementDate(stored);
    return time ? time->toString(u"d/M HH:mm"_s) : QString();
}

QList<std::pair<QString, QString>> announcementSaveFields(const AnnouncementSave& s)
{
    const auto flag = [](bool on) { return on ? u"1"_s : u"0"_s; };
    QStringList systems;
    // Walking the fixed keys instead of the choice also removes duplicates: sas4, orvex, sas4 is
    // sent as "orvex,sas4".
    for (const QString& key : announcementSystemKeys()) {
        if (s.systems.contains(key))
            systems.append(key);
    }
    // At most one kind of end is sent. Preset 24 gives an empty ends_at and duration_hours "24",
    // ignoring any date in end; preset -1 with a date fills ends_at and sends "0" hours; preset 0
    // sends an empty ends_at and "0".
    const bool fixedEnd = s.endPreset == -1 && s.end;
    QList<std::pair<QString, QString>> fields{{u"action"_s, u"save"_s}};
    if (s.id > 0)
        fields.append({u"id"_s, QString::number(s.id)});
    fields.append({
        {u"title"_s, s.title.trimmed()},
        {u"message"_s, s.message.trimmed()},
        {u"type"_s, s.type},
        {u"systems"_s, systems.join(u',')},
        {u"audience"_s, s.audience},
        {u"admin_ids"_s, s.audience == u"selected" ? s.adminIds.join(u',') : QString()},
        {u"starts_at"_s, s.start ? formatAnnouncementDate(*s.start) : QString()},
        {u"ends_at"_s, fixedEnd ? formatAnnouncementDate(*s.end) : QString()},
        {u"duration_hours"_s, QString::number(s.endPreset >= 1 ? s.endPreset : 0)},
        {u"pinned"_s, flag(s.pinned)},
        {u"dismissible"_s, flag(s.dismissible)},
        {u"push"_s, flag(s.push)},
        {u"repush"_s, flag(s.repush)},
    });
    if (s.draft)
        fields.append({u"paused"_s, u"1"_s});
    return fields;
}

QList<std::pair<QString, QString>> announcementReachQuery(
    const QStringList& systems, const QString& audience, const QStringList& adminIds)
{
    // The lists go out as given: unlike in the save, systems are neither reordered nor filtered,
    // and the ids are sent whatever the audience.
    return {{u"count"_s, u"1"_s}, {u"systems"_s, systems.join(u',')}, {u"audience"_s, audience},
        {u"admin_ids"_s, adminIds.join(u',')}};
}

} // namespace orvex
