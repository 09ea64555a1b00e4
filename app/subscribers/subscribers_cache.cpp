/*
 * Keeps the last reseller dashboard of each router as one entry of a single map in the
 * preferences. Reading decodes the map and then the router's entry, and a caller that already
 * holds a decoded map can start at the second step. Saving replaces one entry inside an update
 * callback.
 */
#include "app/subscribers/subscribers_cache.h"

#include "app/store/cache_maps.h"
#include "app/store/prefs_store.h"

namespace orvex {

std::optional<ResellerDashboard> resellerDashboardIn(const JsonObject& map, const QString& routerId)
{
    if (routerId.isEmpty())
        return std::nullopt;
    QByteArray k;
    const JsonValue* entry = map.if_contains(jsonKey(routerId, k));
    if (!entry || !entry->is_object())
        return std::nullopt;
    // An entry that does not decode counts as absent, so the caller simply has no cached
    // dashboard.
    try {
        return ResellerDashboard::fromJson(entry->get_object());
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

std::optional<ResellerDashboard> readResellerCache(const PrefsStore& prefs, const QString& routerId)
{
    if (routerId.isEmpty())
        return std::nullopt;
    const std::optional<JsonValue> map = storedCacheMap(prefs.bytes(QString(storekeys::resellerCache)));
    if (!map)
        return std::nullopt;
    return resellerDashboardIn(map->get_object(), routerId);
}

void saveResellerCache(PrefsStore& prefs, const QString& routerId, const ResellerDashboard& dashboard)
{
    if (routerId.isEmpty())
        return;
    // Encoded before the update starts, so the callback only has to merge the finished entry.
    const JsonValue entry = dashboard.toJson();
    // Read-modify-write: a concurrent save of another router's entry is never lost.
    prefs.updateBytes(QString(storekeys::resellerCache), [&](const std::optional<QByteArray>& stored) {
        return PrefsStore::Change::setBytes(withCacheEntry(stored, routerId, entry, false));
    });
}

} // namespace orvex
