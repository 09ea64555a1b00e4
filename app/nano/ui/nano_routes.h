#pragma once

#include <QLatin1StringView>

// Route names of the pages this area both provides and opens; the routes other areas open are in
// app/kit/page_table.h.
namespace orvex::nano_routes {
// The search of the current router's subscribers' Nano IPs by their MACs (a bottom sheet).
inline constexpr QLatin1StringView nanoDiscover("/nano/discover");
} // namespace orvex::nano_routes
