#pragma once

#include "app/admin/announcement.h"
#include "app/base/json.h"

#include <QDateTime>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include <optional>

namespace orvex {

// A list member as texts: a list gives each element as text without the empty ones (nothing
// trimmed); any other value is split at "," with each part trimmed and the empty ones dropped.
QStringList jsonStringList(const JsonValue* v);

// How many managers an announcement is addressed to, how many saw it and how many closed it.
struct AnnouncementTargetStats
{
    qint64 targets = 0;
    qint64 seen = 0;
    qint64 dismissed = 0;

    static AnnouncementTargetStats fromJson(const JsonObject& json);
    bool operator==(const AnnouncementTargetStats&) const = default;
};

// One announcement as the staff see it: its targeting, schedule, push state and counters. The
// status ("live", "scheduled", "paused", "ended") is the backend's; nothing derives it here.
struct AdminAnnouncementItem
{
    qint64 id = 0;
    QString title;
    QString message;
    QString type = QStringLiteral("info");
    QStringList systems;
    QString audience = QStringLiteral("all");
    QStringList adminIds;
    QList<std::pair<QString, QString>> pickedManagers; // (id, name)
    QString startsAt;
    QString endsAt;
    bool pinned = false;
    bool dismissible = true;
    bool push = true;
    QString pushSentAt; // not empty once the push has gone out
    qint64 pushCount = 0;
    qint64 version = 0;
    QString status = QStringLiteral("live");
    AnnouncementTargetStats stats;
    std::optional<qint64> pushDevices; // devices the last push reached

    static AdminAnnouncementItem fromJson(const JsonObject& json);
    // The announcement as managers see it, without its times.
    Announcement asAnnouncement() const;
    bool operator==(const AdminAnnouncementItem&) const = default;
};

struct AdminAnnouncementsPage
{
    QList<AdminAnnouncementItem> items;
    QMap<QString, qint64> counts; // by status

    static AdminAnnouncementsPage fromJson(const JsonObject& data);
};

// A manager an announcement can be addressed to.
struct AnnouncementTarget
{
    QString id;
    QString username;
    QString name;
    bool hasSupport = false;
    QStringList systems;

    static AnnouncementTarget fromJson(const JsonObject& json);
    bool operator==(const AnnouncementTarget&) const = default;
};

// A stored start or end time ("2025-03-07 09:05" or ISO 8601; local time without a zone); none
// when empty or not a date.
std::optional<QDateTime> parseAnnouncementDate(const QString& text);
// "2025-03-07 09:05", local time, no seconds.
QString formatAnnouncementDate(const QDateTime& time);
// "7/3 09:05"; the empty text when the stored text is no date.
QString announcementDateLabel(const QString& stored);

// The system keys in the order every form sends them.
inline const QStringList& announcementSystemKeys()
{
    static const QStringList keys{QStringLiteral("orvex"), QStringLiteral("earthlink"), QStringLiteral("sas4")};
    return keys;
}

// What the editor saves.
struct AnnouncementSave
{
    qint64 id = 0; // 0 for a new one
    QString title;
    QString message;
    QString type = QStringLiteral("info");
    QStringList systems;
    QString audience = QStringLiteral("all");
    QStringList adminIds;
    std::optional<QDateTime> start; // none: now
    int endPreset = 0; // hours (1, 6, 24, 72, 168, 720), 0 for no end, -1 for the fixed end below
    std::optional<QDateTime> end;
    bool pinned = false;
    bool dismissible = true;
    bool push = true;
    bool repush = false;
    bool draft = false;
};

// The save's form fields in the order sent: no id for a new one, picked ids only for the audience
// "selected", the systems in the fixed order (unknown keys dropped), "paused" only for a draft.
QList<std::pair<QString, QString>> announcementSaveFields(const AnnouncementSave& save);

// The reach query's items in the order sent.
QList<std::pair<QString, QString>> announcementReachQuery(
    const QStringList& systems, const QString& audience, const QStringList& adminIds);

} // namespace orvex
