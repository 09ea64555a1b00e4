#pragma once

#include <QLatin1StringView>

// Route names of the pages this area both provides and opens; the routes other areas open are in
// app/kit/page_table.h.
namespace orvex::devices_routes {
// The devices whose going down raises an alert (a page the alerts sheet opens).
inline constexpr QLatin1StringView monitoredDevices("/monitored-devices");
} // namespace orvex::devices_routes
