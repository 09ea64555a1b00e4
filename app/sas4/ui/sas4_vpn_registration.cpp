/*
 * Adds the company VPN's two pieces to the devices monitor: a banner above the lists and a status
 * button in the tab's bar. The banner checks the current system each time it is built and yields
 * nothing outside SAS4, while the button is added without that check. Both get their notifier by
 * calling watch() on the hub behind companyVpnProvider.
 */
#include "app/sas4/ui/sas4_vpn_registration.h"

#include "app/devices/ui/devices_header_slot.h"
#include "app/kit/shell_pieces.h"
#include "app/sas4/ui/sas4_vpn_indicators.h"
#include "app/sas4/ui/sas4_vpn_provider.h"
#include "app/session/system_providers.h"

using namespace Qt::StringLiterals;

namespace orvex {

namespace {

class CompanyVpnHeaderNotice final : public DevicesHeaderNotice
{
public:
    QWidget* build(QWidget* parent) override
    {
        if (!ProviderScope::hasCurrent())
            return nullptr;
        ProviderScope& scope = ProviderScope::current();
        if (scope.read(managementSystemProvider).state() != ManagementSystem::sas4)
            return nullptr;
        return new CompanyVpnBanner(scope.read(companyVpnProvider).watch(), parent);
    }
};

} // namespace

void registerSas4CompanyVpn(AreaRegistry& registry)
{
    addDevicesHeaderNotice(registry.services(), std::make_shared<CompanyVpnHeaderNotice>());
}

TabEntry::AppBar withCompanyVpnButton(TabEntry::AppBar bar)
{
    // The earlier actions are captured by value before the member is overwritten, so the new
    // builder can still run them after its own button.
    bar.actions = [own = bar.actions](QWidget* context, ProviderScope& scope) {
        QList<ShellBarAction> actions;
        CompanyVpnHub* hub = &scope.read(companyVpnProvider);
        actions.append({.icon = Icon::vpnLock,
            .tooltip = {},
            .color = {},
            .objectName = u"s4.vpn"_s,
            .run = {},
            .build = [hub](QWidget* parent) -> QWidget* { return new CompanyVpnStatusButton(hub->watch(), parent); }});
        if (own)
            actions.append(own(context, scope));
        return actions;
    };
    return bar;
}

} // namespace orvex
