/*
 * Fills an AreaRegistry with the menu entries, pages and other parts the shell offers.
 * registerAreas starts with registerOwnFrame, which adds the shell's own menu entry and two pages,
 * and then calls one register function per area. ControllerRootModel runs it from its constructor
 * on the registry of its scope, so the entries are in place before the root asks for a page.
 */
#include "app/shell/area_registration.h"

#include "app/account/ui/account_registration.h"
#include "app/admin/ui/admin_registration.h"
#include "app/agent/ui/agent_registration.h"
#include "app/base/texts.h"
#include "app/data/ui/data_registration.h"
#include "app/debts/ui/debts_registration.h"
#include "app/devices/ui/devices_registration.h"
#include "app/earthlink/ui/earthlink_registration.h"
#include "app/kit/app_theme.h"
#include "app/kit/area_registry.h"
#include "app/maps/ui/maps_registration.h"
#include "app/nano/ui/nano_registration.h"
#include "app/routers/ui/routers_registration.h"
#include "app/sas4/ui/sas4_registration.h"
#include "app/sectors/ui/sectors_registration.h"
#include "app/session/app_state_provider.h"
#include "app/session/system_providers.h"
#include "app/shell/own_shell.h"
#include "app/shell/pending_operations_page.h"
#include "app/shell/shell_routes.h"
#include "app/subscribers/ui/subscribers_registration.h"
#include "app/support/ui/support_registration.h"
#include "app/traffic/ui/traffic_registration.h"

using namespace Qt::StringLiterals;

namespace orvex {

// Colour and label are functions rather than values, so they give the theme and language of the
// moment they are called.
void registerOwnFrame(AreaRegistry& registry)
{
    registry.addMenuEntry({.system = QString(kOwnSystem),
        .key = u"change_system"_s,
        .icon = Icon::swapHoriz,
        .color = [] { return appColors().secondaryText; },
        .label =
            [](const QString& language) {
                return pickByLanguage(language, u"تغيير نظام الإدارة"_s, u"Change management system"_s);
            },
        .position = 100,
        .dividerBefore = true,
        .shown = {},
        .open =
            [](ProviderScope&) {
                // Dropping the system is all this has to do: the root model reports the change,
                // and AppRoot::rebuild clears the active router and goes back to the first route.
                if (ProviderScope::hasCurrent())
                    ProviderScope::current().read(managementSystemProvider).resetToNull();
            }});
    // The builders capture nothing and get the scope as an argument, so they can outlive this
    // call; each run makes a new widget.
    registry.addPage(shell_routes::ownSystemShell,
        [](ProviderScope& scope) -> QWidget* { return new OwnShell(scope.read(appStateProvider), scope); });
    registry.addPage(routes::pendingOperations,
        [](ProviderScope& scope) -> QWidget* { return new PendingOperationsScreen(scope.read(appStateProvider)); });
}

void registerAreas(AreaRegistry& registry)
{
    registerOwnFrame(registry);
    // One line per area, in the order of the orvex_area lines of app/CMakeLists.txt.
    registerRouters(registry);
    registerMaps(registry);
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
    registerEarthlink(registry);
    registerSas4(registry);
    registerAgent(registry);
}

} // namespace orvex
