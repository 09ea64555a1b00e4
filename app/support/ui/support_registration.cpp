#include "app/support/ui/support_registration.h"

#include "app/kit/area_registry.h"
#include "app/session/app_controller.h"
#include "app/session/app_state_provider.h"
#include "app/support/ui/support_center_screen.h"
#include "app/support/ui/support_routes.h"

#include <QPointer>

using namespace Qt::StringLiterals;

namespace orvex {

namespace {

SupportClient supportClientOf(AppController& controller)
{
    return [controller = QPointer<AppController>(&controller)]() -> std::shared_ptr<BackendClient> {
        return controller ? controller->client() : nullptr;
    };
}

} // namespace

void registerSupport(AreaRegistry& registry)
{
    registry.addPage(QString(routes::support), [](ProviderScope& scope) -> QWidget* {
        return new SupportCenterScreen(supportClientOf(scope.read(appStateProvider)), false);
    });
    // The staff's view; anyone else who reaches the route sees his own tickets.
    registry.addPage(QString(support_routes::supportStaff), [](ProviderScope& scope) -> QWidget* {
        AppController& controller = scope.read(appStateProvider);
        const bool staff = controller.state().user && controller.state().user->role == u"super_admin";
        return new SupportCenterScreen(supportClientOf(controller), staff);
    });
}

} // namespace orvex
