#pragma once

#include "app/base/json.h"

#include <QList>
#include <QMap>
#include <QString>

#include <optional>

namespace orvex {

// The signed-in person as the backend describes him; also the form of "user_cache_v1".
struct SessionUser
{
    QString id;
    QString username;
    QString displayName;
    QString role;
    QString status;
    QString lang = QStringLiteral("ar");
    QString themeMode = QStringLiteral("dark");
    QString email;
    bool collectorsEnabled = false;
    qint64 collectorsLimit = 0;
    QString ownerId;
    QString ownerName;
    QMap<QString, bool> permissions;

    // Never fails on absent or mistyped members.
    static SessionUser fromJson(const JsonObject& json);
    JsonObject toJson() const;
    bool isCollector() const { return role == QLatin1String("collector"); }
    bool operator==(const SessionUser&) const = default;
};

// A fetched profile over the held user: another user (or none held) is replaced whole; for the same
// user the fields the profile reply may leave out (collectors, owner, permissions) keep their values.
SessionUser mergeProfile(const SessionUser& fetched, const std::optional<SessionUser>& current);

// Whether a user may do what a permission key guards. Managers ("admin") and the maker's staff
// ("super_admin") may do everything, a collector what his permissions grant; any other role,
// the empty one included, nothing.
bool hasPermission(const SessionUser& user, const QString& key);

// One router that the account may use.
struct RouterEntry
{
    QString id;
    QString name;
    QString ipAddress;

    static RouterEntry fromJson(const JsonObject& json);
    JsonObject toJson() const;
    bool operator==(const RouterEntry&) const = default;
};

// The data of the auth/me reply. Throws JsonFormatError when "user" is neither an object nor
// null, or "routers" neither a list nor null, or holds a non-object.
struct CurrentAccount
{
    SessionUser user;
    QList<RouterEntry> routers;

    static CurrentAccount fromJson(const JsonObject& json);
    bool operator==(const CurrentAccount&) const = default;
};

// The data of a successful sign-in reply; "expires_at" and "token_mode" are read past.
struct SignInResult
{
    QString token;
    SessionUser user;
    QList<RouterEntry> routers;

    static SignInResult fromJson(const JsonObject& json);
    bool operator==(const SignInResult&) const = default;
};

// Whether the user's role is "collector".
bool isCollectorUser(const SessionUser& user);

// Whether the signed-in user (none while signed out) may run an action: a manager or super admin
// may; a collector only with a permission key that his manager granted; an empty or unknown role
// may not.
bool userHasPermission(const std::optional<SessionUser>& user, const std::optional<QString>& permission);

} // namespace orvex
