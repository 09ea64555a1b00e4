#pragma once

#include "app/sas4/s4_vpn.h"
#include "app/session/app_state_provider.h"

#include <QPointer>

namespace orvex {

// Where the monitor's button and banner and the sheet find the company VPN's notifier, over the
// session's current client.
inline const Provider<CompanyVpnHub> companyVpnProvider{
    "companyVpnProvider", [](ProviderScope& scope) {
        QPointer<AppController> controller(&scope.read(appStateProvider));
        return std::make_shared<CompanyVpnHub>(
            [controller]() -> std::shared_ptr<BackendClient> { return controller ? controller->client() : nullptr; });
    }};

} // namespace orvex
