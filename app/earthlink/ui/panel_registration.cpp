/*
 * Builds what the reseller panels register alike: four shell tabs, the device monitor's app bar
 * borrowed from the own system, and the callbacks behind the plan prices page. The tabs go
 * straight into the given registry, and a bar can be borrowed only once the own system's tabs are
 * in it. The callbacks hold a guarded pointer to the controller, so they may outlive it and then
 * do nothing or give no client.
 */
#include "app/earthlink/ui/panel_registration.h"

#include "app/debts/debts_notifier.h"
#include "app/kit/page_table.h"
#include "app/session/app_controller.h"
#include "app/session/app_state_provider.h"

using namespace Qt::StringLiterals;

namespace orvex {

// `tabs` comes by value so that its bars and badge can be moved into the entries; `system` is
// copied because all four entries need it.
void addPanelShellTabs(AreaRegistry& registry, PanelShellTabs tabs)
{
    registry.addTab({.system = tabs.system,
        .route = QString(routes::devicesTab),
        .icon = Icon::router,
        .labelKey = "devices",
        .placeholderArabic = u"مراقب الأجهزة"_s,
        .placeholderEnglish = u"Device monitor"_s,
        .position = 0,
        .shown = {},
        .badge = {},
        .appBar = std::move(tabs.devicesBar)});
    registry.addTab({.system = tabs.system,
        .route = tabs.dashboardRoute,
        .icon = Icon::spaceDashboard,
        .labelKey = "reseller",
        .placeholderArabic = u"لوحة التحكم"_s,
        .placeholderEnglish = u"Dashboard"_s,
        .position = 1,
        .shown = {},
        .badge = {},
        .appBar = std::move(tabs.dashboardBar)});
    registry.addTab({.system = tabs.system,
        .route = tabs.debtsRoute,
        .icon = Icon::accountBalanceWallet,
        .labelKey = "debts",
        .placeholderArabic = u"الديون"_s,
        .placeholderEnglish = u"Debts"_s,
        .position = 2,
        .shown = {},
        .badge = std::move(tabs.debtsBadge),
        .appBar = std::nullopt});
    registry.addTab({.system = tabs.system,
        .route = QString(routes::adminTab),
        .icon = Icon::adminPanelSettings,
        .labelKey = "super_admin_tab",
        .placeholderArabic = u"المدير العام"_s,
        .placeholderEnglish = u"Super admin"_s,
        .position = 3,
        .shown =
            [](ProviderScope& scope) {
                // Read at each call instead of being captured, so the answer follows the account;
                // with nobody signed in `user` is empty and the tab stays hidden.
                const AppState& state = scope.read(appStateProvider).state();
                return state.user && state.user->role == u"super_admin";
            },
        .badge = {},
        .appBar = std::nullopt});
}

std::optional<TabEntry::AppBar> ownSystemDevicesBar(const AreaRegistry& registry)
{
    // An entry on the route that has no bar doesn't end the search.
    for (const TabEntry& tab : registry.tabsOf(QString(kOwnSystem)))
        if (tab.route == routes::devicesTab && tab.appBar)
            return tab.appBar;
    return std::nullopt;
}

ElPlanPricesState::Hooks panelPlanPricesHooks(QPointer<AppController> controller, std::function<QString()> routerId)
{
    ElPlanPricesState::Hooks hooks;
    hooks.client
        = [controller]() -> std::shared_ptr<BackendClient> { return controller ? controller->client() : nullptr; };
    hooks.routerId = std::move(routerId);
    hooks.debtsSync = [controller](bool force) -> QCoro::Task<> {
        if (!controller)
            co_return;
        // An unset sync is skipped. The local copy keeps the function alive during the wait, and
        // `controller`, which lives in the lambda and not in the coroutine's frame, is read only
        // before it.
        if (const DebtsNotifier::PanelDebtsSync sync = debtsOf(controller->registry()).panelDebtsSync())
            co_await sync(force);
    };
    hooks.refreshDebts = [controller]() -> QCoro::Task<> {
        if (controller)
            co_await debtsOf(controller->registry()).refreshDebts(false);
    };
    return hooks;
}

} // namespace orvex
