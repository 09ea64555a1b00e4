/*
 * Registers the live traffic page and the network problems sheet with the area registry, so other
 * areas can open them by route. Each factory unpacks its argument from a std::any when the route
 * is opened.
 */
#include "app/traffic/ui/traffic_registration.h"

#include "app/kit/area_registry.h"
#include "app/session/app_controller.h"
#include "app/session/app_state_provider.h"
#include "app/traffic/ui/dashboard_traffic.h"
#include "app/traffic/ui/network_problems.h"

#include <QPointer>

namespace orvex {

void registerTraffic(AreaRegistry& registry)
{
    // The dashboard hands over its hero ring, which the traffic stands beside.
    registry.addPage(QString(routes::liveTraffic),
        PageTable::FactoryWithArgument([](ProviderScope& scope, const std::any& argument) -> QWidget* {
            QWidget* ring = nullptr;
            // The pointer form of any_cast gives null on another type instead of throwing, so the
            // page is then built without a ring.
            if (const auto* given = std::any_cast<QWidget*>(&argument))
                ring = *given;
            return new DashboardTraffic(scope.read(appStateProvider), ring);
        }));
    registry.addSheet(QString(routes::networkProblems),
        PageTable::FactoryWithArgument([](ProviderScope& scope, const std::any& argument) -> QWidget* {
            const auto* routerId = std::any_cast<QString>(&argument);
            if (!routerId || routerId->isEmpty())
                return nullptr;
            // The sheet may ask for a client after the controller is gone; the QPointer turns that
            // into a null client.
            QPointer<AppController> c(&scope.read(appStateProvider));
            QWidget* frame = networkProblemsSheet([c] { return c ? c->client() : std::shared_ptr<BackendClient>(); },
                *routerId, std::nullopt, c->state().user && c->state().user->isCollector());
            // This route does not go through showNetworkProblems(), so the refresh is raised when
            // the frame is destroyed.
            QObject::connect(frame, &QObject::destroyed, [] { NetAlertsRefresh::instance().raise(); });
            return frame;
        }));
}

} // namespace orvex
