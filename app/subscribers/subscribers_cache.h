#pragma once

#include "app/base/json.h"
#include "app/subscribers/reseller_dashboard.h"

#include <QLatin1StringView>
#include <QString>

#include <optional>

namespace orvex {

class PrefsStore;

namespace storekeys {
// The reseller dashboard of each router, as last loaded.
inline constexpr QLatin1StringView resellerCache("reseller_cache_v1");
} // namespace storekeys

// The router's dashboard in a decoded "reseller_cache_v1" map; none when absent or unreadable.
std::optional<ResellerDashboard> resellerDashboardIn(const JsonObject& map, const QString& routerId);
// The same, read from the preferences.
std::optional<ResellerDashboard> readResellerCache(const PrefsStore& prefs, const QString& routerId);
// Stores the router's dashboard, the other routers' entries kept; an empty router id writes nothing.
void saveResellerCache(PrefsStore& prefs, const QString& routerId, const ResellerDashboard& dashboard);

} // namespace orvex
