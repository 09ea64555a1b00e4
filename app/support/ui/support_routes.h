#pragma once

#include <QLatin1StringView>

// Route names of the pages this area both provides and opens; the routes other areas open are in
// app/kit/page_table.h.
namespace orvex::support_routes {
// Every manager's tickets in the staff's view (the staff's panel opens it).
inline constexpr QLatin1StringView supportStaff("/support/staff");
} // namespace orvex::support_routes
