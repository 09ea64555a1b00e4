#pragma once

#include <QLatin1StringView>

// Route names of the pages this area both provides and opens; the routes other areas open are in
// app/kit/page_table.h.
namespace orvex::debts_routes {
inline constexpr QLatin1StringView myCollections("/my-collections");
inline constexpr QLatin1StringView operationsLog("/operations-log");
// Pages the debts screen's header opens.
inline constexpr QLatin1StringView debtsLog("/debts-log");
inline constexpr QLatin1StringView monthlyInventory("/monthly-inventory");
// The own system's debt prices of the plans (the debts options and the inventory open it).
inline constexpr QLatin1StringView debtPrices("/debt-prices");
inline constexpr QLatin1StringView reports("/debt-reports");
} // namespace orvex::debts_routes
