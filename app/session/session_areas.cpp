/*
 * Joins the program's areas to the session. One function lets each area register its part with the
 * session's registry, passing on the hosts it needs; two others supply fixed lists for start-up,
 * one of stored texts to parse early and one of preference keys to leave until they are read.
 */
#include "app/session/session_areas.h"

#include "app/account/account_operations.h"
#include "app/admin/announcement_feed.h"
#include "app/data/push_registration.h"
#include "app/debts/debts_cache.h"
#include "app/debts/debts_notifier.h"
#include "app/demo/demo_session.h"
#include "app/devices/device_alerts.h"
#include "app/earthlink/el_session_part.h"
#include "app/maps/located_subscribers.h"
#include "app/net/session_registry.h"
#include "app/routers/router_list_feed.h"
#include "app/sas4/s4_session_part.h"
#include "app/subscribers/subscriber_views_cache.h"
#include "app/subscribers/subscribers_cache.h"
#include "app/subscribers/subscribers_notifier.h"

namespace orvex {

void registerSessionAreas(
    SessionRegistry& registry, SessionContext& session, std::shared_ptr<PrefsStore> prefs, SessionHosts hosts)
{
    registerRoutersSession(registry, session, hosts.routerList);
    registerSubscribersSession(registry, session, std::move(hosts.expiryRemindersOn), hosts.cacheWriter, prefs);
    registerMapsSession(registry, session, prefs);
    registerDebtsSession(registry, session, hosts.outbox, hosts.cacheWriter, prefs);
    registerDevicesSession(registry, session);
    registerDataSession(registry, session, prefs);
    // The last area that takes the preferences gets them by move; the earlier ones got copies. A
    // call added below this line would find `prefs` empty.
    registerAdminSession(registry, session, std::move(prefs));
    registerAccountSession(registry, session, hosts.account);
    registerDemoSession(registry, session);
    registerEarthlinkSession(registry, session, std::move(hosts.earthlink));
    registerSas4Session(registry, session, std::move(hosts.sas4));
}

const QList<StartupReader>& startupReaders()
{
    // Built on the first call and kept for the rest of the program, so the returned reference
    // stays valid.
    static const QList<StartupReader> readers{announcementStartupReader(), debtsStartupReader()};
    return readers;
}

const QStringList& lateReadKeys()
{
    static const QStringList keys{QString(storekeys::debtsCache), QString(storekeys::resellerCache),
        QString(storekeys::pppCache), QString(storekeys::locatedCache)};
    return keys;
}

} // namespace orvex
