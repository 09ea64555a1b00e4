#pragma once

#include <QLatin1StringView>

// Route names of the pages this area both provides and opens; the routes other areas open are in
// app/kit/page_table.h.
namespace orvex::routers_routes {
inline constexpr QLatin1StringView routerLogs("/router-logs");
} // namespace orvex::routers_routes
