#include "app/debts/debts_cache.h"

#include "app/store/cache_maps.h"
#include "app/store/prefs_store.h"

namespace orvex {

QString storekeys::debtsCacheEntry(const QString& owner, const QString& routerId)
{
    return owner.isEmpty() ? routerId : owner + u'|' + routerId;
}

namespace {

std::optional<DebtsSnapshot> debtsSnapshotOf(const JsonValue* entry)
{
    if (!entry || !entry->is_object())
        return std::nullopt;
    try {
        return DebtsSnapshot::fromJson(entry->get_object());
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

// The stored map with the account's entry of the router set; the router's bare entry goes, so it
// is never read for another account.
QByteArray withDebtsEntry(
    const std::optional<QByteArray>& stored, const QString& routerId, const QString& owner, const JsonValue& value)
{
    const QString entry = storekeys::debtsCacheEntry(owner, routerId);
    return withCacheEntry(stored, entry, value, false, entry == routerId ? QString() : routerId);
}

} // namespace

std::optional<DebtsSnapshot> debtsSnapshotIn(const JsonObject& map, const QString& routerId, const QString& owner)
{
    if (routerId.isEmpty())
        return std::nullopt;
    // An entry written before accounts were told apart names no account: it is never read for one
    // (docs/conventions.md, "Debts cache"), and the account's first write deletes it.
    QByteArray k;
    return debtsSnapshotOf(map.if_contains(jsonKey(storekeys::debtsCacheEntry(owner, routerId), k)));
}

std::optional<DebtsSnapshot> readDebtsCache(const PrefsStore& prefs, const QString& routerId, const QString& owner)
{
    if (routerId.isEmpty())
        return std::nullopt;
    const std::optional<JsonValue> map = storedCacheMap(prefs.bytes(QString(storekeys::debtsCache)));
    if (!map)
        return std::nullopt;
    return debtsSnapshotIn(map->get_object(), routerId, owner);
}

void saveDebtsCache(PrefsStore& prefs, const QString& routerId, const DebtsSnapshot& snapshot, const QString& owner,
    const std::function<bool()>& stillWanted)
{
    if (routerId.isEmpty())
        return;
    const JsonValue entry = snapshot.toJson();
    prefs.updateBytes(QString(storekeys::debtsCache), [&](const std::optional<QByteArray>& stored) {
        if (stillWanted && !stillWanted())
            return PrefsStore::Change::keep();
        return PrefsStore::Change::setBytes(withDebtsEntry(stored, routerId, owner, entry));
    });
}

} // namespace orvex
