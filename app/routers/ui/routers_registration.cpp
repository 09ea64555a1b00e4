#include "app/routers/ui/routers_registration.h"

#include "app/kit/area_registry.h"
#include "app/routers/ui/router_choice_screen.h"
#include "app/routers/ui/router_validation_screen.h"
#include "app/session/app_state_provider.h"
#include "app/session/system_providers.h"

namespace orvex {

void registerRouters(AreaRegistry& registry)
{
    registry.addPage(QString(routes::routerChoice), [](ProviderScope& scope) -> QWidget* {
        return new RouterChoiceScreen(scope.read(appStateProvider), &scope.read(managementSystemProvider));
    });
    registry.addPage(QString(routes::routerLogs), [](ProviderScope& scope) -> QWidget* {
        AppController& controller = scope.read(appStateProvider);
        // Without a current router there is nothing to read.
        if (controller.state().routerId.isEmpty())
            return nullptr;
        return new SystemErrorsScreen(controller, controller.state().routerId);
    });
}

} // namespace orvex
