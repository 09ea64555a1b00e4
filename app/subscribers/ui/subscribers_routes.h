#pragma once

#include <QLatin1StringView>

// Route names of the pages this area both provides and opens; the routes other areas open are in
// app/kit/page_table.h.
namespace orvex::subscribers_routes {
inline constexpr QLatin1StringView addTestPppoeUser("/add-pppoe-user/test");
inline constexpr QLatin1StringView addMonthlyPppoeUser("/add-pppoe-user/monthly");
} // namespace orvex::subscribers_routes
