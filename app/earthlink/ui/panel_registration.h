#pragma once

// What the reseller panels' registrations (EarthLink, SAS4) build alike.

#include "app/earthlink/el_plan_prices.h"
#include "app/kit/area_registry.h"

#include <QPointer>
#include <QString>

#include <functional>
#include <optional>

namespace orvex {

class AppController;

struct PanelShellTabs
{
    QString system;
    QString dashboardRoute;
    QString debtsRoute;
    std::optional<TabEntry::AppBar> devicesBar;
    TabEntry::AppBar dashboardBar;
    std::function<int(ProviderScope&)> debtsBadge; // empty: none
};

// A panel shell's four tabs: the device monitor, the panel's dashboard, the debts and, for the
// super admin, the staff's panel.
void addPanelShellTabs(AreaRegistry& registry, PanelShellTabs tabs);

// The device monitor's bar as the own system shows it; none when the own system has none.
std::optional<TabEntry::AppBar> ownSystemDevicesBar(const AreaRegistry& registry);

// The plan prices page's hooks over the session's client and debts, for the panel's router id now.
ElPlanPricesState::Hooks panelPlanPricesHooks(QPointer<AppController> controller, std::function<QString()> routerId);

} // namespace orvex
