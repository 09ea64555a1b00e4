/*
 * Gathers what the areas give the session into one table: a function that registers them, two
 * start-up readers and four cache keys. sessionAreas() builds the table on its first call and
 * returns the same object from then on. The registering function is only stored there; it runs
 * when a holder of the table calls it with a registry, a session, the preferences and the hosts.
 */
#include "app/shell/logic/session_area_list.h"

#include "app/account/account_operations.h"
#include "app/admin/announcement_feed.h"
#include "app/data/push_registration.h"
#include "app/debts/debts_cache.h"
#include "app/debts/debts_notifier.h"
#include "app/demo/demo_session.h"
#include "app/devices/device_alerts.h"
#include "app/earthlink/el_session_part.h"
#include "app/earthlink/el_store_host.h"
#include "app/maps/located_subscribers.h"
#include "app/routers/router_list_feed.h"
#include "app/sas4/s4_session_part.h"
#include "app/subscribers/subscriber_views_cache.h"
#include "app/subscribers/subscribers_cache.h"
#include "app/subscribers/subscribers_notifier.h"

namespace orvex {

namespace {

void registerSessionAreas(
    SessionRegistry& registry, SessionContext& session, std::shared_ptr<PrefsStore> prefs, SessionHosts hosts)
{
    registerRoutersSession(registry, session, hosts.routerList);
    registerSubscribersSession(registry, session, std::move(hosts.expiryRemindersOn), hosts.cacheWriter, prefs);
    registerMapsSession(registry, session, prefs);
    registerDebtsSession(registry, session, hosts.outbox, hosts.cacheWriter, prefs);
    registerDevicesSession(registry, session);
    registerDataSession(registry, session, prefs);
    // The last use of prefs, so it is given up here: a call that needs the store must stand above
    // this line.
    registerAdminSession(registry, session, std::move(prefs));
    registerAccountSession(registry, session, hosts.account);
    registerDemoSession(registry, session);
    registerEarthlinkSession(registry, session, earthlinkStoreHost(hosts.texts));
    // Moves from hosts.texts, which the line above still needs whole, so this stays its last use.
    registerSas4Session(registry, session, earthlinkStoreHost(std::move(hosts.texts)));
}

} // namespace

const SessionAreas& sessionAreas()
{
    static const SessionAreas areas{registerSessionAreas, {announcementStartupReader(), debtsStartupReader()},
        {QString(storekeys::debtsCache), QString(storekeys::resellerCache), QString(storekeys::pppCache),
            QString(storekeys::locatedCache)}};
    return areas;
}

} // namespace orvex
