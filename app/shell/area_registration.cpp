#include "app/shell/area_registration.h"

#include "app/account/ui/account_registration.h"
#include "app/admin/ui/admin_registration.h"
#include "app/debts/ui/debts_registration.h"
#include "app/devices/ui/devices_registration.h"
#include "app/kit/area_registry.h"
#include "app/nano/ui/nano_registration.h"
#include "app/routers/ui/routers_registration.h"
#include "app/subscribers/ui/subscribers_registration.h"

namespace orvex {

void registerAreas(AreaRegistry& registry)
{
    // One line per area, in the order of ORVEX_AREAS.
    registerRouters(registry);
    registerNano(registry);
    registerSubscribers(registry);
    registerDebts(registry);
    registerDevices(registry);
    registerAdmin(registry);
    registerAccount(registry);
}

} // namespace orvex
