/*
 * Supplies the first-run settings, converts remembered accounts to and from JSON, and picks the
 * name an account is shown under. Reading and writing use the same eight keys, so a field added to
 * one side must be added to the other.
 */
#include "app/session/settings.h"

#include "app/base/deployment.h"
#include "app/base/json_read.h"

namespace orvex {

Settings defaultSettings()
{
    Settings s;
    s.baseUrl = deploymentSettings().backendBaseUrl;
    return s;
}

SavedAccount SavedAccount::fromJson(const JsonObject& j)
{
    SavedAccount a;
    a.userId = textOf(member(j, "user_id"));
    a.username = textOf(member(j, "username"));
    a.displayName = textOf(member(j, "display_name"));
    a.role = textOf(member(j, "role"));
    a.token = textOf(member(j, "token"));
    a.routerId = textOf(member(j, "router_id"));
    a.routerName = textOf(member(j, "router_name"));
    // A missing or null last_used_at becomes 0, and a number has its fraction dropped, so 12.7
    // gives 12. A string such as "12" throws instead of being converted.
    const JsonValue* last = member(j, "last_used_at");
    if (last && !last->is_null() && !last->is_number())
        throw JsonFormatError(QStringLiteral("Malformed saved account"));
    a.lastUsedAt = truncatedNumberOr(last, 0);
    return a;
}

JsonObject SavedAccount::toJson() const
{
    JsonObject o;
    o.reserve(8);
    setText(o, "user_id", userId);
    setText(o, "username", username);
    setText(o, "display_name", displayName);
    setText(o, "role", role);
    setText(o, "token", token);
    setText(o, "router_id", routerId);
    setText(o, "router_name", routerName);
    o["last_used_at"] = lastUsedAt;
    return o;
}

QString savedAccountLabel(const SavedAccount& account)
{
    return account.displayName.isEmpty() ? account.username : account.displayName;
}

} // namespace orvex
