#pragma once

#include "app/kit/area_registry.h"

namespace orvex {

// The company VPN's banner over the device lists while SAS4 is the current system.
void registerSas4CompanyVpn(AreaRegistry& registry);
// The devices tab's bar with the company VPN's status button before the monitor's own controls.
TabEntry::AppBar withCompanyVpnButton(TabEntry::AppBar bar);

} // namespace orvex
