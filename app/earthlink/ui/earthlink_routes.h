#pragma once

#include <QLatin1StringView>

// Route names of the pages the EarthLink area both provides and opens; the routes other areas open are
// in app/kit/page_table.h.
namespace orvex::routes {
// The signed-in reseller's shell, which the gate at "/earthlink" shows once the session is up.
inline constexpr QLatin1StringView earthlinkShell("/earthlink/shell");
// The new subscriber sold from the balance, and the 24-hour test user.
inline constexpr QLatin1StringView earthlinkNewSubscriber("/earthlink/new-subscriber");
inline constexpr QLatin1StringView earthlinkNewTestUser("/earthlink/new-test-user");
// One subscriber's page; its argument is the `ElSubscriber` (app/earthlink/el_records.h).
inline constexpr QLatin1StringView earthlinkSubscriberPage("/earthlink/subscriber");
// The actions of one subscriber (its argument an `ElSubscriber`), until their sheet is registered.
inline constexpr QLatin1StringView earthlinkSubscriberActions("/earthlink/subscriber-actions");
} // namespace orvex::routes
