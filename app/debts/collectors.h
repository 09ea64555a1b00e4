#pragma once

#include "app/base/json.h"
#include "app/debts/collection_request.h"

#include <QDateTime>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include <optional>

namespace orvex {

// One collector of the signed-in manager, as the collectors list sends him.
struct Collector
{
    QString id;
    QString username;
    QString displayName;
    QString phone;
    QString status = QStringLiteral("active");
    // Only the JSON true grants: 1 and "1" from this list read as not granted.
    QMap<QString, bool> permissions;
    QString lastLoginAt;
    qint64 pendingCount = 0;
    qint64 pendingTotal = 0;

    static Collector fromJson(const JsonObject& json);
    bool isActive() const { return status == QLatin1String("active"); }
    QString label() const { return displayName.isEmpty() ? username : displayName; }
    bool granted(const QString& key) const { return permissions.value(key, false); }
    bool operator==(const Collector&) const = default;
};

struct CollectorsOverview
{
    QList<Collector> collectors;
    bool enabled = false; // the manager may have collectors
    qint64 limit = 0; // how many
    qint64 pendingCount = 0;

    static CollectorsOverview fromJson(const JsonObject& json);
    bool operator==(const CollectorsOverview&) const = default;
};

// The 14 rights a manager can grant a collector, in the editor's and the update's order.
const QStringList& collectorPermissionKeys();

// How the editor groups the rights: the group's title key and its keys in order.
struct CollectorPermissionGroup
{
    QString titleKey;
    QStringList keys;
};
const QList<CollectorPermissionGroup>& collectorPermissionGroups();

// What the collector editor sends, in order: name and phone trimmed, the status, the password only
// when one was typed, then "perm_<key>" = "1"/"0" for every right.
struct CollectorEdit
{
    QString name;
    QString phone;
    bool active = true;
    QString newPassword;
    QMap<QString, bool> permissions;
};
QList<std::pair<QString, QString>> collectorUpdateFields(const CollectorEdit& edit);

// The colour role of a request's status; anything unknown reads as pending.
enum class CollectionTone { pending, confirmed, rejected, cancelled };
CollectionTone collectionToneOf(const QString& status);

// "Earthlink management" / "SAS4 management" for the panels' ids, else the router's name.
QString collectionRouterLabel(const CollectionRequest& request, QStringView language);
// A backend stamp cut to date and minutes when it is that long, else whole.
QString shortStamp(const QString& stamp);
// The meta line of a request tile: its time and router, joined by " · ".
QString collectionMetaLine(const CollectionRequest& request, QStringView language);

// A backend stamp ("yyyy-MM-dd hh:mm:ss", local time unless it names a zone); none when unreadable.
std::optional<QDateTime> readBackendDateTime(const QString& text);
// How far the server's clock runs ahead of the device's (ms), fixed from one answer to the next.
qint64 serverClockOffsetMs(const QString& serverTime, const QDateTime& deviceNow);
// Whole seconds left to cancel a request, measured on the server's clock; 0 when it is not
// pending, has no readable deadline or the deadline passed.
qint64 cancelSecondsLeft(const CollectionRequest& request, qint64 offsetMs, const QDateTime& deviceNow);
// "mm:ss", minutes unbounded (6000 s read 100:00).
QString countdownText(qint64 seconds);

} // namespace orvex
