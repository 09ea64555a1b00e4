#include "app/shell/area_registration.h"

#include "app/account/ui/account_registration.h"
#include "app/admin/ui/admin_registration.h"
#include "app/data/ui/data_registration.h"
#include "app/debts/ui/debts_registration.h"
#include "app/devices/ui/devices_registration.h"
#include "app/kit/area_registry.h"
#include "app/nano/ui/nano_registration.h"
#include "app/routers/ui/routers_registration.h"
#include "app/sectors/ui/sectors_registration.h"
#include "app/session/app_state_provider.h"
#include "app/shell/own_shell.h"
#include "app/shell/pending_operations_page.h"
#include "app/subscribers/ui/subscribers_registration.h"
#include "app/support/ui/support_registration.h"
#include "app/traffic/ui/traffic_registration.h"

namespace orvex {

void registerOwnFrame(AreaRegistry& registry)
{
    registry.addPage(routes::ownSystemShell,
        [](ProviderScope& scope) -> QWidget* { return new OwnShell(scope.read(appStateProvider), scope); });
    registry.addPage(routes::pendingOperations,
        [](ProviderScope& scope) -> QWidget* { return new PendingOperationsScreen(scope.read(appStateProvider)); });
}

void registerAreas(AreaRegistry& registry)
{
    registerOwnFrame(registry);
    // One line per area, in the order of the orvex_area lines of app/CMakeLists.txt.
    registerRouters(registry);
    registerNano(registry);
    registerSubscribers(registry);
    registerTraffic(registry);
    registerDebts(registry);
    registerDevices(registry);
    registerSectors(registry);
    registerData(registry);
    registerAdmin(registry);
    registerAccount(registry);
    registerSupport(registry);
}

} // namespace orvex
