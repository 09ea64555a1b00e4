#pragma once

#include <QLatin1StringView>

// Route names of the pages this area both provides and opens; the routes other areas open are in
// app/kit/page_table.h.
namespace orvex::account_routes {
inline constexpr QLatin1StringView registration("/register");
inline constexpr QLatin1StringView firstSetup("/setup");
inline constexpr QLatin1StringView notifications("/notifications");
inline constexpr QLatin1StringView earthlinkNotifications("/earthlink/notifications");
inline constexpr QLatin1StringView sas4Notifications("/sas4/notifications");
} // namespace orvex::account_routes
