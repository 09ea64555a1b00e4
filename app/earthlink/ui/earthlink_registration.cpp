#include "app/earthlink/ui/earthlink_registration.h"

#include "app/base/service_registry.h"
#include "app/data/local_notifier.h"
#include "app/data/panel_expiry_reminders.h"
#include "app/debts/debts_notifier.h"
#include "app/earthlink/el_demo_hook.h"
#include "app/earthlink/el_router_id.h"
#include "app/earthlink/el_session_part.h"
#include "app/earthlink/ui/earthlink_gate.h"
#include "app/earthlink/ui/earthlink_routes.h"
#include "app/earthlink/ui/el_new_subscriber_form.h"
#include "app/earthlink/ui/el_plan_prices_page.h"
#include "app/kit/area_registry.h"
#include "app/kit/page_table.h"
#include "app/kit/placeholder_page.h"
#include "app/session/app_controller.h"
#include "app/session/app_state_provider.h"

using namespace Qt::StringLiterals;

namespace orvex {

namespace {

EarthlinkSessionPart* earthlinkPartOf(ProviderScope& scope)
{
    return scope.read(appStateProvider).registry().part<EarthlinkSessionPart>();
}

// The reminders' switch plans through the session of the run.
class SessionExpiryPlanner final : public EarthlinkExpiryPlanner
{
public:
    QCoro::Task<> plan(QString language, bool force) override
    {
        if (!ProviderScope::hasCurrent())
            co_return;
        EarthlinkSessionPart* part = earthlinkPartOf(ProviderScope::current());
        if (LocalNotifier* notifier = currentLocalNotifier(); part && notifier)
            part->planReminders(*notifier, language, force);
    }
};

// Stands for the reseller's shell until its screens are registered in its place.
void registerEarthlinkShellPlaceholder(AreaRegistry& registry)
{
    registry.addPage(QString(routes::earthlinkShell),
        [](ProviderScope&) -> QWidget* { return new PlaceholderPage(u"إيرثلنك"_s, u"EarthLink"_s); });
}

void registerEarthlinkGate(AreaRegistry& registry)
{
    registry.addPage(QString(routes::earthlinkGate), [](ProviderScope& scope) -> QWidget* {
        EarthlinkSessionPart* part = earthlinkPartOf(scope);
        return part ? new EarthlinkGate(scope, *part) : nullptr;
    });
}

void registerNewSubscriberPages(AreaRegistry& registry)
{
    for (const bool test : {false, true})
        registry.addPage(QString(test ? routes::earthlinkNewTestUser : routes::earthlinkNewSubscriber),
            [test](ProviderScope& scope) -> QWidget* {
                EarthlinkSessionPart* part = earthlinkPartOf(scope);
                return part ? new ElNewSubscriberPage(*part, test) : nullptr;
            });
}

// The debts' price of each plan, under the reseller's EarthLink router id. The page holds the
// controller only through its hooks, so a page left open after a sign-out asks for nothing.
void registerEarthlinkDebtPrices(AreaRegistry& registry)
{
    registry.addPage(QString(routes::earthlinkDebtPrices), [](ProviderScope& scope) -> QWidget* {
        QPointer<AppController> controller(&scope.read(appStateProvider));
        ElPlanPricesState::Hooks hooks;
        hooks.client
            = [controller]() -> std::shared_ptr<BackendClient> { return controller ? controller->client() : nullptr; };
        hooks.routerId = [controller]() -> QString {
            if (!controller)
                return {};
            const EarthlinkSessionPart* part = controller->registry().part<EarthlinkSessionPart>();
            if (!part || part->state().token.isEmpty())
                return {};
            const auto& user = controller->state().user;
            return earthlinkRouterIdOf(user ? &*user : nullptr, part->state().username);
        };
        hooks.debtsSync = [controller](bool force) -> QCoro::Task<> {
            if (!controller)
                co_return;
            if (const DebtsNotifier::PanelDebtsSync sync = controller->debts().panelDebtsSync())
                co_await sync(force);
        };
        hooks.refreshDebts = [controller]() -> QCoro::Task<> {
            if (controller)
                co_await controller->debts().refreshDebts(false);
        };
        return new ElPlanPricesPage(std::move(hooks));
    });
}

} // namespace

void registerEarthlink(AreaRegistry& registry)
{
    registerNewSubscriberPages(registry);
    registerEarthlinkGate(registry);
    registerEarthlinkShellPlaceholder(registry);
    registerEarthlinkDebtPrices(registry);
    registry.provide<EarthlinkExpiryPlanner>(std::make_shared<SessionExpiryPlanner>());
    registry.provide<EarthlinkDemoStart>(std::make_shared<ReviewDemoStart>());
}

} // namespace orvex
