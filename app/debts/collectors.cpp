/*
 * Reads collectors and their permissions from JSON, turns an edited collector into form fields,
 * and prepares collection requests for display. One permission list drives the update fields, and
 * the groups arrange the same keys under headings. For the cancel countdown, serverClockOffsetMs
 * supplies the clock difference, cancelSecondsLeft applies it to the request's deadline, and
 * countdownText formats the seconds.
 */
#include "app/debts/collectors.h"

#include "app/base/json_read.h"
#include "app/base/texts.h"
#include "app/net/router_ref.h"

using namespace Qt::StringLiterals;

namespace orvex {

Collector Collector::fromJson(const JsonObject& j)
{
    Collector c;
    c.id = textOf(member(j, "id"));
    c.username = textOf(member(j, "username"));
    c.displayName = textOf(member(j, "display_name"));
    c.phone = textOf(member(j, "phone"));
    const QString status = textOf(member(j, "status"));
    // A reply without a status counts as active, so the rest of the code need not handle an empty
    // one.
    c.status = status.isEmpty() ? u"active"_s : status;
    if (const JsonObject* permissions = objectIfAny(j, "permissions")) {
        // Every key of the reply is stored, with false for those not granted, so the map may hold
        // keys that collectorPermissionKeys() lacks.
        for (const auto& entry : *permissions)
            c.permissions.insert(
                QString::fromUtf8(entry.key().data(), qsizetype(entry.key().size())), isJsonTrue(&entry.value()));
    }
    c.lastLoginAt = textOf(member(j, "last_login_at"));
    c.pendingCount = intFromNumberOrText(member(j, "pending_count"));
    c.pendingTotal = intFromNumberOrText(member(j, "pending_total"));
    return c;
}

CollectorsOverview CollectorsOverview::fromJson(const JsonObject& j)
{
    CollectorsOverview o;
    const JsonArray& list = arrayOrEmpty(j, "collectors");
    o.collectors = readObjectList<Collector>(&list, Collector::fromJson);
    o.enabled = isJsonTrue(member(j, "enabled"));
    o.limit = intFromNumberOrText(member(j, "limit"));
    o.pendingCount = intFromNumberOrText(member(j, "pending_count"));
    return o;
}

const QStringList& collectorPermissionKeys()
{
    // The order here is the order of the fields in an update. Each of the fourteen keys also
    // stands in exactly one group below; a new key belongs in both, or it would be sent without
    // appearing in a group.
    static const QStringList keys{u"pay_full"_s, u"pay_partial"_s, u"pay_items"_s, u"activate"_s, u"add_subscriber"_s,
        u"edit_subscriber"_s, u"toggle_subscriber"_s, u"delete_subscriber"_s, u"manage_debts"_s, u"send_messages"_s,
        u"view_devices"_s, u"view_logs"_s, u"edit_location"_s, u"show_phone"_s};
    return keys;
}

const QList<CollectorPermissionGroup>& collectorPermissionGroups()
{
    static const QList<CollectorPermissionGroup> groups{
        {u"col_perm_group_money"_s, {u"pay_full"_s, u"pay_partial"_s, u"pay_items"_s}},
        {u"col_perm_group_subs"_s,
            {u"activate"_s, u"add_subscriber"_s, u"edit_subscriber"_s, u"toggle_subscriber"_s, u"delete_subscriber"_s,
                u"manage_debts"_s, u"edit_location"_s, u"show_phone"_s}},
        {u"col_perm_group_other"_s, {u"send_messages"_s, u"view_devices"_s, u"view_logs"_s}},
    };
    return groups;
}

QList<std::pair<QString, QString>> collectorUpdateFields(const CollectorEdit& edit)
{
    QList<std::pair<QString, QString>> fields{
        {u"display_name"_s, edit.name.trimmed()},
        {u"phone"_s, edit.phone.trimmed()},
        {u"status"_s, edit.active ? u"active"_s : u"inactive"_s},
    };
    // The password goes as typed: blanks may be part of it.
    if (!edit.newPassword.isEmpty())
        fields.append({u"password"_s, edit.newPassword});
    // All known permissions are sent, with "0" for one missing from the edit, so a withdrawn right
    // is stated and not just left out. That makes 17 fields, or 18 with a password.
    for (const QString& key : collectorPermissionKeys())
        fields.append({u"perm_"_s + key, edit.permissions.value(key, false) ? u"1"_s : u"0"_s});
    return fields;
}

CollectionTone collectionToneOf(const QString& status)
{
    if (status == u"confirmed")
        return CollectionTone::confirmed;
    if (status == u"rejected")
        return CollectionTone::rejected;
    if (status == u"cancelled")
        return CollectionTone::cancelled;
    // An unknown or empty status also looks pending, though cancelSecondsLeft gives it no time
    // because it compares the exact text.
    return CollectionTone::pending;
}

QString collectionRouterLabel(const CollectionRequest& request, QStringView language)
{
    // The system found in the router id takes precedence: for these two the request's own
    // routerName is ignored.
    const RouterSystem system = RouterRef::fromId(request.routerId).system;
    if (system == RouterSystem::earthlink)
        return pickByLanguage(language, u"إدارة إيرثلنك"_s, u"Earthlink management"_s);
    if (system == RouterSystem::sas4)
        return pickByLanguage(language, u"إدارة ساس 4"_s, u"SAS4 management"_s);
    return request.routerName;
}

QString shortStamp(const QString& stamp)
{
    // Sixteen characters reach through the minutes of "yyyy-MM-dd HH:mm:ss", so the seconds fall
    // away. A shorter stamp stays whole.
    return stamp.size() >= 16 ? stamp.left(16) : stamp;
}

QString collectionMetaLine(const CollectionRequest& request, QStringView language)
{
    QStringList parts;
    if (!request.createdAt.isEmpty())
        parts << shortStamp(request.createdAt);
    // Empty pieces are left out, so the line never begins or ends with a stray separator.
    if (const QString router = collectionRouterLabel(request, language); !router.isEmpty())
        parts << router;
    return parts.join(u" · "_s);
}

std::optional<QDateTime> readBackendDateTime(const QString& text)
{
    QString iso = text.trimmed();
    if (iso.isEmpty())
        return std::nullopt;
    // Only the first blank becomes the ISO "T", which lets "yyyy-MM-dd HH:mm:ss" parse. A stamp
    // without a zone is read as the device's local time.
    if (const qsizetype blank = iso.indexOf(u' '); blank >= 0)
        iso[blank] = u'T';
    QDateTime at = QDateTime::fromString(iso, Qt::ISODateWithMs);
    if (!at.isValid())
        at = QDateTime::fromString(iso, Qt::ISODate);
    if (!at.isValid())
        return std::nullopt;
    return at;
}

qint64 serverClockOffsetMs(const QString& serverTime, const QDateTime& deviceNow)
{
    const std::optional<QDateTime> server = readBackendDateTime(serverTime);
    // Positive when the server is ahead of the device. Without a readable server time the offset
    // is 0 and the device's clock counts as it is.
    return server ? deviceNow.msecsTo(*server) : 0;
}

qint64 cancelSecondsLeft(const CollectionRequest& request, qint64 offsetMs, const QDateTime& deviceNow)
{
    if (request.status != u"pending")
        return 0;
    const std::optional<QDateTime> until = readBackendDateTime(request.cancelUntil);
    if (!until)
        return 0;
    // Moves the device's time onto the server's clock before comparing. At 10:00:00 with an offset
    // of 30,000 ms and a deadline of 10:02:00, 90 seconds are left. If neither stamp names a zone,
    // both are read as local time and the shift cancels out.
    const qint64 leftMs = deviceNow.addMSecs(offsetMs).msecsTo(*until);
    // Whole seconds are rounded down, so the last 999 ms already count as 0.
    return leftMs > 0 ? leftMs / 1000 : 0;
}

QString countdownText(qint64 seconds)
{
    const qint64 s = std::max<qint64>(0, seconds);
    // Minutes are padded but not capped or split into hours: 125 gives "02:05", 3,725 gives
    // "62:05", and a negative value gives "00:00".
    return u"%1:%2"_s.arg(s / 60, 2, 10, QLatin1Char('0')).arg(s % 60, 2, 10, QLatin1Char('0'));
}

} // namespace orvex
