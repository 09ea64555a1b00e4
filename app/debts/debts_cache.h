#pragma once

#include "app/base/json.h"
#include "app/debts/debts_snapshot.h"

#include <QLatin1StringView>
#include <QString>

#include <functional>
#include <optional>

namespace orvex {

class PrefsStore;

namespace storekeys {
// The debts of each account's routers, as last loaded.
inline constexpr QLatin1StringView debtsCache("debts_cache_v1");
// The debts list's sort mode (`sortModeStoredText`).
inline constexpr QLatin1StringView sortMode("sort_mode");
// The entry of one account's debts of one router in "debts_cache_v1": "<user id>|<router id>"; the
// bare router id without an account (entries written before accounts were told apart).
QString debtsCacheEntry(const QString& owner, const QString& routerId);
} // namespace storekeys

// The account's debts of the router in a decoded "debts_cache_v1" map (with no account, the bare
// entry); none when it is not there or cannot be read. An entry without an account is never read
// for one: nothing tells whose it was.
std::optional<DebtsSnapshot> debtsSnapshotIn(const JsonObject& map, const QString& routerId, const QString& owner);

// The same, read from the preferences.
std::optional<DebtsSnapshot> readDebtsCache(
    const PrefsStore& prefs, const QString& routerId, const QString& owner = {});

// Stores the snapshot under the account's entry; an entry of the router written before accounts
// were told apart goes. An empty router id writes nothing. With `stillWanted`, the stored text is
// left alone once it answers false (the caches were cleared while a worker encoded the list).
void saveDebtsCache(PrefsStore& prefs, const QString& routerId, const DebtsSnapshot& snapshot,
    const QString& owner = {}, const std::function<bool()>& stillWanted = {});

} // namespace orvex
