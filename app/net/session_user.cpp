/*
 * Turns account replies and the cached user into typed records and back, and decides what a user
 * may do. The sign-in and account replies share `readUser` and `readRouters`. `mergeProfile`
 * combines a fetched user with the held one and relies on how `fromJson` fills absent members.
 * Rights rest on the role first: `hasPermission` looks into the permission map only for a
 * collector, and `userHasPermission` builds on it.
 */
#include "app/net/session_user.h"

#include "app/base/json_read.h"

namespace orvex {

SessionUser SessionUser::fromJson(const JsonObject& j)
{
    SessionUser u;
    u.id = textOf(member(j, "id"));
    u.username = textOf(member(j, "username"));
    u.displayName = textOf(member(j, "display_name"));
    u.role = textOf(member(j, "role"));
    u.status = textOf(member(j, "status"));
    u.lang = textOr(member(j, "lang"), QStringLiteral("ar"));
    u.themeMode = textOr(member(j, "theme_mode"), QStringLiteral("dark"));
    u.email = textOf(member(j, "email"));
    u.collectorsEnabled = isTrueOrOne(member(j, "collectors_enabled"));
    u.collectorsLimit = intFromNumberOrText(member(j, "collectors_limit"));
    u.ownerId = textOf(member(j, "owner_id"));
    u.ownerName = textOf(member(j, "owner_name"));
    // A refused key is stored too, as false. A reply that refuses everything therefore gives a
    // non-empty map, which replaces the held one in `mergeProfile`, while a reply without
    // permissions leaves the map empty and the held one stays.
    if (const JsonObject* perms = objectIfAny(j, "permissions"))
        for (const auto& m : *perms)
            u.permissions.insert(toQString(m.key()), isTrueOrOneOrTextOne(&m.value()));
    return u;
}

JsonObject SessionUser::toJson() const
{
    JsonObject o;
    o.reserve(13);
    setText(o, "id", id);
    setText(o, "username", username);
    setText(o, "display_name", displayName);
    setText(o, "role", role);
    setText(o, "status", status);
    setText(o, "lang", lang);
    setText(o, "theme_mode", themeMode);
    setText(o, "email", email);
    o["collectors_enabled"] = collectorsEnabled;
    o["collectors_limit"] = collectorsLimit;
    setText(o, "owner_id", ownerId);
    setText(o, "owner_name", ownerName);
    JsonObject perms;
    for (auto it = permissions.cbegin(); it != permissions.cend(); ++it) {
        QByteArray key;
        perms[jsonKey(it.key(), key)] = it.value();
    }
    o["permissions"] = std::move(perms);
    return o;
}

bool hasPermission(const SessionUser& user, const QString& key)
{
    // The role is tested before the key, so these two roles pass even with an empty key.
    if (user.role == QLatin1String("admin") || user.role == QLatin1String("super_admin"))
        return true;
    // An empty or unknown role (a reply without a user reads as one) is granted nothing.
    if (!user.isCollector())
        return false;
    return user.permissions.value(key, false);
}

RouterEntry RouterEntry::fromJson(const JsonObject& j)
{
    return {textOf(member(j, "id")), textOf(member(j, "name")), textOf(member(j, "ip_address"))};
}

JsonObject RouterEntry::toJson() const
{
    JsonObject o;
    setText(o, "id", id);
    setText(o, "name", name);
    setText(o, "ip_address", ipAddress);
    return o;
}

namespace {
SessionUser readUser(const JsonObject& j)
{
    // A null or absent user yields a record with an empty role, which `hasPermission` refuses.
    return SessionUser::fromJson(objectOrEmpty(j, "user"));
}

QList<RouterEntry> readRouters(const JsonObject& j)
{
    QList<RouterEntry> out;
    for (const JsonValue& e : arrayOrEmpty(j, "routers")) {
        // One bad entry fails the whole reply instead of being skipped, so a caller gets either
        // the full list or an exception.
        if (!e.is_object())
            throw JsonFormatError(QStringLiteral("Malformed reply: a router is not an object"));
        out.append(RouterEntry::fromJson(e.get_object()));
    }
    return out;
}
} // namespace

CurrentAccount CurrentAccount::fromJson(const JsonObject& j)
{
    return {readUser(j), readRouters(j)};
}

SignInResult SignInResult::fromJson(const JsonObject& j)
{
    return {textOf(member(j, "token")), readUser(j), readRouters(j)};
}

bool isCollectorUser(const SessionUser& user)
{
    return user.role == u"collector";
}

bool userHasPermission(const std::optional<SessionUser>& user, const std::optional<QString>& permission)
{
    if (!user)
        return true;
    // A collector is refused when the action names no permission key.
    if (isCollectorUser(*user))
        return permission && hasPermission(*user, *permission);
    // Managers pass; a user whose role is empty or unknown is granted nothing.
    return hasPermission(*user, permission.value_or(QString()));
}

SessionUser mergeProfile(const SessionUser& fetched, const std::optional<SessionUser>& current)
{
    if (!current || current->id != fetched.id)
        return fetched;
    SessionUser merged = fetched;
    merged.collectorsEnabled = fetched.collectorsEnabled || current->collectorsEnabled;
    // Zero or less counts as left out: fetched 0 over a held 5 keeps 5, fetched 3 over 5 gives 3.
    merged.collectorsLimit = fetched.collectorsLimit >= 1 ? fetched.collectorsLimit : current->collectorsLimit;
    merged.ownerId = fetched.ownerId.isEmpty() ? current->ownerId : fetched.ownerId;
    merged.ownerName = fetched.ownerName.isEmpty() ? current->ownerName : fetched.ownerName;
    // The map is taken whole, not key by key: a fetched map holding only `a` over a held one with
    // `a` and `b` drops `b`.
    merged.permissions = fetched.permissions.isEmpty() ? current->permissions : fetched.permissions;
    return merged;
}

} // namespace orvex
