#include "app/session/session_areas.h"

#include "app/admin/announcement_feed.h"
#include "app/data/push_registration.h"
#include "app/debts/debt_outbox.h"
#include "app/devices/device_alerts.h"
#include "app/subscribers/subscribers_cache.h"

namespace orvex {

void registerSessionAreas(SessionRegistry& registry, SessionContext& session, std::shared_ptr<PrefsStore> prefs)
{
    registerSubscribersSession(registry);
    registerDebtsSession(registry);
    registerDevicesSession(registry, session);
    registerDataSession(registry, session);
    registerAdminSession(registry, session, std::move(prefs));
}

} // namespace orvex
