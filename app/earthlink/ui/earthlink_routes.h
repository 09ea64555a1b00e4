#pragma once

#include <QLatin1StringView>

// Route names of the pages the EarthLink area both provides and opens; the routes other areas open are
// in app/kit/page_table.h.
namespace orvex::routes {
// The signed-in reseller's shell, which the gate at "/earthlink" shows once the session is up.
inline constexpr QLatin1StringView earthlinkShell("/earthlink/shell");
// The shell's dashboard tab.
inline constexpr QLatin1StringView earthlinkDashboard("/earthlink/dashboard");
// One subscriber's page; its argument is the `ElSubscriber` (app/earthlink/el_records.h).
inline constexpr QLatin1StringView earthlinkSubscriberPage("/earthlink/subscriber");
// The new-subscriber form; its argument is a bool, true for a 24-hour test user.
inline constexpr QLatin1StringView earthlinkNewSubscriber("/earthlink/new-subscriber");
// The pages of the account menu and the balance chip.
inline constexpr QLatin1StringView earthlinkBalanceStatement("/earthlink/balance-statement");
inline constexpr QLatin1StringView earthlinkProfile("/earthlink/profile");
inline constexpr QLatin1StringView earthlinkNews("/earthlink/news");
inline constexpr QLatin1StringView earthlinkAffiliates("/earthlink/affiliates");
inline constexpr QLatin1StringView earthlinkPrepaidCards("/earthlink/prepaid-cards");
// The card prices the prepaid cards page opens.
inline constexpr QLatin1StringView earthlinkCardPrices("/earthlink/card-prices");
inline constexpr QLatin1StringView earthlinkOrders("/earthlink/orders");
inline constexpr QLatin1StringView earthlinkPrepaidNeeded("/earthlink/prepaid-needed");
inline constexpr QLatin1StringView earthlinkCardAffiliate("/earthlink/card-affiliate");
inline constexpr QLatin1StringView earthlinkReports("/earthlink/reports");
inline constexpr QLatin1StringView earthlinkPayments("/earthlink/payments");
inline constexpr QLatin1StringView earthlinkActivityLog("/earthlink/activity-log");
inline constexpr QLatin1StringView earthlinkTickets("/earthlink/tickets");
inline constexpr QLatin1StringView earthlinkHelpCentre("/earthlink/help-centre");
inline constexpr QLatin1StringView earthlinkChat("/earthlink/chat");
inline constexpr QLatin1StringView earthlinkPhones("/earthlink/phones");
inline constexpr QLatin1StringView earthlinkLinkStats("/earthlink/link-stats");
inline constexpr QLatin1StringView earthlinkErrors("/earthlink/errors");
} // namespace orvex::routes
