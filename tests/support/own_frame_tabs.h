#pragma once

#include "app/admin/ui/admin_registration.h"
#include "app/devices/ui/devices_registration.h"
#include "app/kit/area_registry.h"
#include "app/kit/page_table.h"
#include "app/shell/area_registration.h"
#include "app/subscribers/ui/subscribers_registration.h"

namespace orvex::test {

// The own system's frame with the tabs the dashboard screens need: the subscribers', devices' and admin's
// entries, and the debts tab without the debts area's pages (its placeholder shows).
inline void registerOwnFrameWithoutDebts(AreaRegistry& registry)
{
    using namespace Qt::StringLiterals;
    registerOwnFrame(registry);
    registerSubscribers(registry);
    registerDevices(registry);
    registerAdmin(registry);
    registry.addTab({.system = QString(kOwnSystem),
        .route = QString(routes::debtsTab),
        .icon = Icon::accountBalanceWallet,
        .labelKey = "debts",
        .placeholderArabic = u"الديون"_s,
        .placeholderEnglish = u"Debts"_s,
        .position = 2,
        .shown = {},
        .badge = {},
        .appBar = std::nullopt});
}

} // namespace orvex::test
