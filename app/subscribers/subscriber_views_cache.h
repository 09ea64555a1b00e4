#pragma once

#include "app/store/cache_maps.h"
#include "app/subscribers/subscriber.h"

#include <QLatin1StringView>
#include <QMap>
#include <QString>

#include <optional>

namespace orvex {

class PrefsStore;

namespace storekeys {
// The subscriber views of each router ("users", "online", ...), as last loaded.
inline constexpr QLatin1StringView pppCache("ppp_cache_v1");
} // namespace storekeys

// The router's views in the preferences; empty when absent or unreadable (a view that does not
// read is left out).
QMap<QString, SubscriberView> readSubscriberViews(const PrefsStore& prefs, const QString& routerId);
// What a save of `views` merges into the router's entry of "ppp_cache_v1" (views of other names
// stay): each view is encoded by the merge worker, not by the caller.
CacheMembers subscriberViewMembers(const QMap<QString, SubscriberView>& views);
// Merges views into a router's entry of the cache text; the result's text. Pure.
QString mergePppCache(const std::optional<QString>& stored, const QString& routerId, const JsonObject& views);

} // namespace orvex
