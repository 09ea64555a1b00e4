#pragma once

#include "app/base/json.h"

#include <QList>
#include <QMap>
#include <QString>

namespace orvex {

// One announcement of the maker's staff to the managers of a system.
struct Announcement
{
    qint64 id = 0;
    QString title;
    QString message;
    QString type = QStringLiteral("info");
    bool pinned = false;
    bool dismissible = true;
    qint64 version = 1;
    QString startsAt;
    QString endsAt;
    QString updatedAt;

    static Announcement fromJson(const JsonObject& json);
    // Every element read in order; throws JsonFormatError when one is not an object, so a fetch
    // or a cache holding one fails whole.
    static QList<Announcement> listFromJson(const JsonArray& list);
    JsonObject toJson() const;
    bool operator==(const Announcement&) const = default;
};

// The announcements of each system ("orvex", "earthlink", "sas4") with the time of their last
// fetch; the fetch times are never stored.
struct AnnouncementBoard
{
    QMap<QString, QList<Announcement>> items;
    QMap<QString, qint64> fetchedAt;

    // Keys whose value is not a list are skipped; throws JsonFormatError when an element of a
    // list is not an object (the cache then counts as absent).
    static AnnouncementBoard fromJson(const JsonObject& json);
    JsonObject toJson() const;
    // Every system's list without the announcements of that id; the fetch times stay.
    AnnouncementBoard without(qint64 id) const;
    bool operator==(const AnnouncementBoard&) const = default;
};

} // namespace orvex
