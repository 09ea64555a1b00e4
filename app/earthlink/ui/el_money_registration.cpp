/*
 * Registers a factory for each money and records page of the EarthLink area under its route. A
 * factory runs with a ProviderScope and hands the page a function that finds the signed-in client
 * on demand, so that the page holds no client of its own from here. Some pages also get the
 * session itself. The records routes share one page class and differ only in their configuration.
 */
#include "app/earthlink/ui/el_money_registration.h"

#include "app/earthlink/el_client.h"
#include "app/earthlink/el_record_pages.h"
#include "app/earthlink/el_session.h"
#include "app/earthlink/el_session_part.h"
#include "app/earthlink/ui/earthlink_routes.h"
#include "app/earthlink/ui/el_activity_page.h"
#include "app/earthlink/ui/el_payments_page.h"
#include "app/earthlink/ui/el_prepaid_needed_page.h"
#include "app/earthlink/ui/el_records_page.h"
#include "app/earthlink/ui/el_statement_page.h"
#include "app/kit/area_registry.h"
#include "app/session/app_controller.h"
#include "app/session/app_state_provider.h"

#include <QPointer>

namespace orvex {

namespace {

// The session's client at the moment of the call; none once the controller or its EarthLink
// session has gone, so a page left open after a sign-out asks for nothing.
std::function<std::shared_ptr<EarthlinkClient>()> sessionClientOf(ProviderScope& scope)
{
    // Only the guarded controller is captured, not the scope, because the returned function is
    // called long after the factory has ended.
    QPointer<AppController> controller(&scope.read(appStateProvider));
    return [controller]() -> std::shared_ptr<EarthlinkClient> {
        if (!controller)
            return nullptr;
        const EarthlinkSessionPart* part = controller->registry().part<EarthlinkSessionPart>();
        // An empty token counts as signed out, even though the session object still exists.
        if (!part || part->session().state().token.isEmpty())
            return nullptr;
        return part->session().client();
    };
}

// Looked up once, when the page is built, unlike the client above; the result is null when the
// registry has no EarthLink part.
EarthlinkSession* moneySessionOf(ProviderScope& scope)
{
    const EarthlinkSessionPart* part = scope.read(appStateProvider).registry().part<EarthlinkSessionPart>();
    return part ? &part->session() : nullptr;
}

} // namespace

void registerEarthlinkMoneyPages(AreaRegistry& registry)
{
    registry.addPage(QString(routes::earthlinkPayments),
        [](ProviderScope& scope) -> QWidget* { return new ElPaymentsPage(sessionClientOf(scope)); });
    registry.addPage(QString(routes::earthlinkBalanceStatement), [](ProviderScope& scope) -> QWidget* {
        return new ElStatementPage(sessionClientOf(scope), moneySessionOf(scope));
    });
    registry.addPage(QString(routes::earthlinkPrepaidNeeded),
        [](ProviderScope& scope) -> QWidget* { return new ElPrepaidNeededPage(sessionClientOf(scope)); });
    registry.addPage(QString(routes::earthlinkActivityLog),
        [](ProviderScope& scope) -> QWidget* { return new ElActivityPage(sessionClientOf(scope)); });
    const struct
    {
        QLatin1StringView route;
        ElRecordsConfig (*config)();
    } records[] = {{routes::earthlinkErrors, errorsRecordsPage}, {routes::earthlinkPhones, phonesRecordsPage},
        {routes::earthlinkOrders, ordersRecordsPage}, {routes::earthlinkCardPrices, cardPricesRecordsPage}};
    // The function pointer is copied into the lambda because `r` is gone once the loop ends. The
    // configuration itself is built afresh each time the page is opened.
    for (const auto& r : records)
        registry.addPage(QString(r.route), [config = r.config](ProviderScope& scope) -> QWidget* {
            return new ElRecordsPage(config(), sessionClientOf(scope), moneySessionOf(scope));
        });
}

} // namespace orvex
