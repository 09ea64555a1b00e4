#include "app/earthlink/ui/earthlink_registration.h"

#include "app/base/service_registry.h"
#include "app/data/local_notifier.h"
#include "app/data/panel_expiry_reminders.h"
#include "app/data/panel_navigation.h"
#include "app/debts/debts_notifier.h"
#include "app/earthlink/el_classify.h"
#include "app/earthlink/el_demo_hook.h"
#include "app/earthlink/el_router_id.h"
#include "app/earthlink/el_session_part.h"
#include "app/earthlink/ui/earthlink_gate.h"
#include "app/earthlink/ui/earthlink_routes.h"
#include "app/earthlink/ui/el_new_subscriber_form.h"
#include "app/earthlink/ui/el_plan_prices_page.h"
#include "app/earthlink/ui/el_subscriber_list_page.h"
#include "app/earthlink/ui/el_subscriber_page.h"
#include "app/kit/app_navigator.h"
#include "app/kit/area_registry.h"
#include "app/kit/page_table.h"
#include "app/kit/placeholder_page.h"
#include "app/maps/location_request.h"
#include "app/session/app_controller.h"
#include "app/session/app_state_provider.h"
#include "app/session/local_store.h"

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

QHash<QString, qint64> earthlinkDebtsByUser(AppController& controller)
{
    return elDebtsByUser(controller.debts().state().debts, controller.state().isPanelDebts());
}

void watchEarthlinkDebts(AppController& controller, QObject* owner, std::function<void()> changed)
{
    QObject::connect(&controller.debts(), &DebtsNotifier::changed, owner, [changed] { changed(); });
    QObject::connect(
        &controller, &AppController::changed, owner, [changed](const AppState& previous, const AppState& next) {
            if (previous.activeRouterId != next.activeRouterId)
                changed();
        });
}

const QString kElListPrefsKey = u"el_users_prefs_v1"_s;

void registerEarthlinkSubscriberScreens(AreaRegistry& registry)
{
    registry.addPage(QString(routes::earthlinkSubscribers), [](ProviderScope& scope) -> QWidget* {
        EarthlinkSessionPart* part = earthlinkPartOf(scope);
        if (!part)
            return nullptr;
        AppController& controller = scope.read(appStateProvider);
        ElSubscriberListHooks hooks;
        hooks.debts = [&controller] { return earthlinkDebtsByUser(controller); };
        hooks.watchDebts = [&controller](QObject* owner, std::function<void()> changed) {
            watchEarthlinkDebts(controller, owner, std::move(changed));
        };
        hooks.readPrefs = [&controller] { return controller.store().text(kElListPrefsKey); };
        hooks.writePrefs = [&controller](const QString& text) { controller.store().setText(kElListPrefsKey, text); };
        hooks.openPage = [](const ElSubscriber& s) { pushRegisteredPage(QString(routes::earthlinkSubscriberPage), s); };
        hooks.openActions = [](const ElSubscriber& s) {
            pushPageOrPlaceholder(
                QString(routes::earthlinkSubscriberActions), u"إجراءات المشترك"_s, u"Subscriber actions"_s, s);
        };
        hooks.filter = &scope.read(elUsersFilterProvider);
        return new ElSubscriberListPage(part->session(), std::move(hooks));
    });
    registry.addPage(
        QString(routes::earthlinkSubscriberPage), [](ProviderScope& scope, const std::any& argument) -> QWidget* {
            const auto* row = std::any_cast<ElSubscriber>(&argument);
            EarthlinkSessionPart* part = earthlinkPartOf(scope);
            if (!row || !part)
                return nullptr;
            AppController& controller = scope.read(appStateProvider);
            NavigationChoice<ElTab>* tab = &scope.read(elTabProvider);
            ElSubscriberPageHooks hooks;
            hooks.debtOf
                = [&controller](const QString& userId) { return earthlinkDebtsByUser(controller).value(userId); };
            hooks.watchDebts = [&controller](QObject* owner, std::function<void()> changed) {
                watchEarthlinkDebts(controller, owner, std::move(changed));
            };
            // The debts tab of the shell, searching for him.
            hooks.manageDebt = [&controller, tab](const QString& userId) {
                controller.debts().setSearchText(userId);
                tab->set(ElTab::debts);
                if (AppNavigator* navigator = rootNavigator())
                    navigator->popToFirst();
            };
            hooks.openLocation = [&controller, part](const ElSubscriber& s, qint64 debt) {
                SubscriberLocationRequest request;
                request.routerId = earthlinkRouterIdOf(
                    controller.state().user ? &*controller.state().user : nullptr, part->state().username);
                request.username = s.userId;
                request.title = s.displayName.isEmpty() ? s.userId : s.displayName;
                request.phone = s.mobile;
                if (debt > 0)
                    request.debt = debt;
                pushPageOrPlaceholder(
                    QString(routes::subscriberLocation), u"موقع المشترك"_s, u"Subscriber's location"_s, request);
            };
            hooks.runAction = [](QString, ElSubscriber s, std::optional<JsonObject>) -> QCoro::Task<bool> {
                pushPageOrPlaceholder(
                    QString(routes::earthlinkSubscriberActions), u"إجراءات المشترك"_s, u"Subscriber actions"_s, s);
                co_return false;
            };
            return new ElSubscriberPage(part->session(), *row, std::move(hooks));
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
    registerEarthlinkSubscriberScreens(registry);
    registerEarthlinkGate(registry);
    registerEarthlinkShellPlaceholder(registry);
    registerEarthlinkDebtPrices(registry);
    registry.provide<EarthlinkExpiryPlanner>(std::make_shared<SessionExpiryPlanner>());
    registry.provide<EarthlinkDemoStart>(std::make_shared<ReviewDemoStart>());
}

} // namespace orvex
