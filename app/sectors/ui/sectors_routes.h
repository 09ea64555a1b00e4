#pragma once

#include <QLatin1StringView>

// Route names of the pages this area both provides and opens; the routes other areas open are in
// app/kit/page_table.h.
namespace orvex::sectors_routes {
// One sector's fix screen, from the overview; its argument names the sector (`SectorFixRequest`,
// app/sectors/sector_fix_request.h).
inline constexpr QLatin1StringView sectorFix("/sector-fix");
} // namespace orvex::sectors_routes
