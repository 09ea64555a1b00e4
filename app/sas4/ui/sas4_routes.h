#pragma once

#include <QLatin1StringView>

// Route names of the pages the SAS4 area both provides and opens; the routes other areas open are
// in app/kit/page_table.h.
namespace orvex::routes {
// The signed-in manager's shell, which the gate at "/sas4" shows once the session is up.
inline constexpr QLatin1StringView sas4Shell("/sas4/shell");
// The restore of a page's debts from an earlier one, opened by the debts' options and the start
// question, and the sign-in to another page it pushes.
inline constexpr QLatin1StringView sas4DebtsRestore("/sas4/debts-restore");
inline constexpr QLatin1StringView sas4OtherPageSignIn("/sas4/other-page-sign-in");
// The shell's tab pages of its own.
inline constexpr QLatin1StringView sas4Dashboard("/sas4/dashboard");
inline constexpr QLatin1StringView sas4DebtsTab("/sas4/debts-tab");
// Argument: the `Sas4Subscriber` shown.
inline constexpr QLatin1StringView sas4SubscriberPage("/sas4/subscriber");
inline constexpr QLatin1StringView sas4NewSubscriber("/sas4/new-subscriber");
} // namespace orvex::routes
