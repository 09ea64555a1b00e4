/*
 * Registers a page factory for the tickets route. The factory hands the list page a client source,
 * which looks the EarthLink client up at each call, and a callback that pushes the new ticket form
 * and reports back whether a ticket was sent.
 */
#include "app/earthlink/ui/el_tickets_registration.h"

#include "app/earthlink/el_session.h"
#include "app/earthlink/el_session_part.h"
#include "app/earthlink/ui/earthlink_routes.h"
#include "app/earthlink/ui/el_new_ticket_page.h"
#include "app/earthlink/ui/el_tickets_page.h"
#include "app/kit/app_navigator.h"
#include "app/kit/area_registry.h"
#include "app/session/app_controller.h"
#include "app/session/app_state_provider.h"

#include <QPointer>

namespace orvex {

namespace {

QCoro::Task<bool> pushNewTicketPage(TicketClientSource client)
{
    AppNavigator* navigator = rootNavigator();
    if (!navigator)
        co_return false;
    auto opening = navigator->pushFor<bool>(new NewTicketPage(std::move(client)));
    const std::optional<bool> sent = co_await opening;
    // A form closed without a result counts as not sent, so the list is not reloaded.
    co_return sent.value_or(false);
}

} // namespace

void registerEarthlinkTickets(AreaRegistry& registry)
{
    registry.addPage(QString(routes::earthlinkTickets), [](ProviderScope& scope) -> QWidget* {
        // The client source below keeps this weak pointer, so it yields null once the session part
        // is destroyed.
        QPointer<EarthlinkSessionPart> part(scope.read(appStateProvider).registry().part<EarthlinkSessionPart>());
        if (!part)
            return nullptr;
        TicketClientSource client
            = [part]() -> std::shared_ptr<EarthlinkClient> { return part ? part->session().client() : nullptr; };
        return new TicketsPage(client, [client](QWidget*) { return pushNewTicketPage(client); });
    });
}

} // namespace orvex
