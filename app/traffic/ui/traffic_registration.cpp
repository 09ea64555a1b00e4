#include "app/traffic/ui/traffic_registration.h"

#include "app/kit/area_registry.h"
#include "app/session/app_controller.h"
#include "app/session/app_state_provider.h"
#include "app/traffic/ui/dashboard_traffic.h"

namespace orvex {

void registerTraffic(AreaRegistry& registry)
{
    // The dashboard hands over its hero ring, which the traffic stands beside.
    registry.addPage(QString(routes::liveTraffic),
        PageTable::FactoryWithArgument([](ProviderScope& scope, const std::any& argument) -> QWidget* {
            QWidget* ring = nullptr;
            if (const auto* given = std::any_cast<QWidget*>(&argument))
                ring = *given;
            return new DashboardTraffic(scope.read(appStateProvider), ring);
        }));
}

} // namespace orvex
