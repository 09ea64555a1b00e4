#include "app/sas4/ui/sas4_registration.h"

#include "app/debts/debts_notifier.h"
#include "app/kit/app_navigator.h"
#include "app/kit/area_registry.h"
#include "app/kit/page_table.h"
#include "app/sas4/s4_background_sync.h"
#include "app/sas4/s4_debts_part.h"
#include "app/sas4/s4_session_part.h"
#include "app/sas4/ui/sas4_debt_prices.h"
#include "app/sas4/ui/sas4_gate.h"
#include "app/sas4/ui/sas4_other_page_sign_in.h"
#include "app/sas4/ui/sas4_restore_page.h"
#include "app/sas4/ui/sas4_routes.h"
#include "app/sas4/ui/sas4_vpn_registration.h"
#include "app/session/app_controller.h"
#include "app/session/app_state_provider.h"

#include <QPointer>

namespace orvex {

namespace {

// The SAS4 page's router id while a page is signed in; empty otherwise.
QString currentSas4RouterId(const QPointer<AppController>& controller)
{
    if (!controller)
        return {};
    const Sas4DebtsPart* part = controller->registry().part<Sas4DebtsPart>();
    if (!part || !part->sessionPart().state().signedIn())
        return {};
    return part->routerId();
}

std::function<std::shared_ptr<BackendClient>()> backendOf(QPointer<AppController> controller)
{
    return [controller]() -> std::shared_ptr<BackendClient> { return controller ? controller->client() : nullptr; };
}

// The page's forced debts sync (when installed, its failure left to the debts),
// then the debts reload without the busy display.
std::function<QCoro::Task<>()> refreshAfterRestoreOf(QPointer<AppController> controller)
{
    return [controller]() -> QCoro::Task<> {
        if (!controller)
            co_return;
        if (const DebtsNotifier::PanelDebtsSync sync = controller->debts().panelDebtsSync()) {
            auto syncing = sync(true);
            co_await syncing;
        }
        if (controller)
            co_await controller->debts().refreshDebts(false);
    };
}

void registerSas4Debts(AreaRegistry& registry)
{
    registry.addPage(QString(routes::sas4DebtPrices), [](ProviderScope& scope) -> QWidget* {
        QPointer<AppController> controller(&scope.read(appStateProvider));
        ElPlanPricesState::Hooks hooks;
        hooks.client = backendOf(controller);
        hooks.routerId = [controller] { return currentSas4RouterId(controller); };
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
        hooks.path = kSas4PlanPricesPath;
        hooks.signInFirst
            = {QStringLiteral("سجّل الدخول إلى صفحة SAS أولاً."), QStringLiteral("Sign in to the SAS page first.")};
        return new ElPlanPricesPage(std::move(hooks), sas4PlanPricesLook());
    });
    registry.addPage(QString(routes::sas4DebtsRestore), [](ProviderScope& scope) -> QWidget* {
        QPointer<AppController> controller(&scope.read(appStateProvider));
        Sas4RestoreHooks hooks;
        hooks.client = backendOf(controller);
        hooks.routerId = [controller] { return currentSas4RouterId(controller); };
        hooks.refreshDebts = refreshAfterRestoreOf(controller);
        hooks.signInToOtherPage = [controller]() -> QCoro::Task<QString> {
            AppNavigator* navigator = rootNavigator();
            if (!navigator)
                co_return QString();
            auto* page = new OtherSas4PageSignIn(
                {backendOf(controller), [controller] { return currentSas4RouterId(controller); }});
            auto pushing = navigator->push(page, QString(routes::sas4OtherPageSignIn));
            const std::optional<QVariant> result = co_await pushing;
            co_return result ? result->toString() : QString();
        };
        return new Sas4RestoreSourcesScreen(std::move(hooks));
    });
}

} // namespace

void registerSas4(AreaRegistry& registry)
{
    registry.addPage(QString(routes::sas4Gate), [](ProviderScope& scope) -> QWidget* {
        Sas4SessionPart* part = scope.read(appStateProvider).registry().part<Sas4SessionPart>();
        return part ? new Sas4Gate(scope, *part) : nullptr;
    });
    registerSas4Debts(registry);
    registry.provide<Sas4BackgroundSync>(std::make_shared<Sas4BackgroundDebtsSync>());
    registerSas4CompanyVpn(registry);
}

} // namespace orvex
