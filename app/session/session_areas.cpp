#include "app/session/session_areas.h"

#include "app/debts/debt_outbox.h"
#include "app/devices/device_alerts.h"
#include "app/subscribers/subscribers_cache.h"

namespace orvex {

void registerSessionAreas(SessionRegistry& registry, SessionContext& session)
{
    registerSubscribersSession(registry);
    registerDebtsSession(registry);
    registerDevicesSession(registry, session);
}

} // namespace orvex
