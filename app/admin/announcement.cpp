/*
 * Carries announcements between stored or fetched JSON and the in-memory board. A board is read
 * key by key, each list element by element through the single-announcement reader, and writing
 * walks the same levels back. Fetch times are not written, so a board read back has none. Removing
 * an announcement yields a new board, which lets a caller compare old with new.
 */
#include "app/admin/announcement.h"

#include "app/base/json_read.h"

namespace orvex {

Announcement Announcement::fromJson(const JsonObject& j)
{
    Announcement a;
    a.id = intFromWholeOrText(member(j, "id"));
    a.title = textOf(member(j, "title"));
    a.message = textOf(member(j, "message"));
    a.type = textOr(member(j, "type"), QStringLiteral("info"));
    a.pinned = isTrueLike(member(j, "pinned"));
    const JsonValue* dismissible = member(j, "dismissible");
    // Absent and null both count as dismissible; only a real value is put to isTrueLike.
    a.dismissible = (!dismissible || dismissible->is_null()) ? true : isTrueLike(dismissible);
    a.version = intFromWholeOrText(member(j, "version"));
    // A version read as 0 becomes 1, matching the field's default.
    if (a.version == 0)
        a.version = 1;
    a.startsAt = textOf(member(j, "starts_at"));
    a.endsAt = textOf(member(j, "ends_at"));
    a.updatedAt = textOf(member(j, "updated_at"));
    return a;
}

JsonObject Announcement::toJson() const
{
    JsonObject o;
    o.reserve(10);
    o["id"] = id;
    setText(o, "title", title);
    setText(o, "message", message);
    setText(o, "type", type);
    o["pinned"] = pinned;
    o["dismissible"] = dismissible;
    o["version"] = version;
    setText(o, "starts_at", startsAt);
    setText(o, "ends_at", endsAt);
    setText(o, "updated_at", updatedAt);
    return o;
}

QList<Announcement> Announcement::listFromJson(const JsonArray& list)
{
    QList<Announcement> out;
    out.reserve(qsizetype(list.size()));
    for (const JsonValue& e : list) {
        if (!e.is_object())
            throw JsonFormatError(QStringLiteral("Malformed announcement"));
        out.append(fromJson(e.get_object()));
    }
    return out;
}

AnnouncementBoard AnnouncementBoard::fromJson(const JsonObject& j)
{
    AnnouncementBoard b;
    for (const auto& m : j) {
        if (!m.value().is_array())
            continue;
        // A malformed element throws out of this call, so no partly read board is returned.
        b.items.insert(toQString(m.key()), Announcement::listFromJson(m.value().get_array()));
    }
    return b;
}

JsonObject AnnouncementBoard::toJson() const
{
    JsonObject o;
    for (auto it = items.cbegin(); it != items.cend(); ++it) {
        JsonArray list;
        for (const Announcement& a : it.value())
            list.emplace_back(a.toJson());
        QByteArray key;
        o[jsonKey(it.key(), key)] = std::move(list);
    }
    return o;
}

AnnouncementBoard AnnouncementBoard::without(qint64 id) const
{
    AnnouncementBoard board = *this;
    // The loop edits the copy, leaving this board untouched. A system whose last announcement goes
    // keeps its key with an empty list.
    for (QList<Announcement>& list : board.items)
        list.removeIf([id](const Announcement& a) { return a.id == id; });
    return board;
}

} // namespace orvex
