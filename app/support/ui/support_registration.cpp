/*
 * Adds support to the app's registry: a service that counts open tickets and two routes that build
 * the same screen, in the manager's or the staff's view. Both routes give the screen a function
 * that fetches the backend client, not the client itself.
 */
#include "app/support/ui/support_registration.h"

#include "app/kit/area_registry.h"
#include "app/net/open_support_tickets.h"
#include "app/session/app_controller.h"
#include "app/session/app_state_provider.h"
#include "app/support/support_api.h"
#include "app/support/ui/support_center_screen.h"

#include <QPointer>

using namespace Qt::StringLiterals;

namespace orvex {

namespace {

SupportClient supportClientOf(AppController& controller)
{
    // The controller is asked at each call, so a client replaced later is picked up. Once the
    // controller is gone the call returns null.
    return [controller = QPointer<AppController>(&controller)]() -> std::shared_ptr<BackendClient> {
        return controller ? controller->client() : nullptr;
    };
}

// The open tickets of every manager, from the staff's list.
class SupportOpenTickets final : public OpenSupportTickets
{
public:
    QCoro::Task<std::optional<qint64>> openCount(std::shared_ptr<BackendClient> client) const override
    {
        // An empty result means the count is not known, which differs from a count of 0.
        if (!client)
            co_return std::nullopt;
        const SupportApi api(std::move(client));
        auto listing = api.tickets();
        const ApiResult<SupportTicketList> list = co_await listing;
        if (!list.isSuccess())
            co_return std::nullopt;
        co_return list.value().openCount;
    }
};

} // namespace

void registerSupport(AreaRegistry& registry)
{
    registry.provide<OpenSupportTickets>(std::make_shared<SupportOpenTickets>());
    registry.addPage(QString(routes::support), [](ProviderScope& scope) -> QWidget* {
        return new SupportCenterScreen(supportClientOf(scope.read(appStateProvider)), false);
    });
    // The staff's view; anyone else who reaches the route sees his own tickets.
    registry.addPage(QString(routes::supportStaff), [](ProviderScope& scope) -> QWidget* {
        AppController& controller = scope.read(appStateProvider);
        // Read once, when the page is built; with no user the view is the manager's.
        const bool staff = controller.state().user && controller.state().user->role == u"super_admin";
        return new SupportCenterScreen(supportClientOf(controller), staff);
    });
}

} // namespace orvex
